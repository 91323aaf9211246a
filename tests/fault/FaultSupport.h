// Helpers of the fault suite: saves whose every row and option tells which
// copy made it in which round, so that a file mixed from two saves shows.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "ini/IniFile.h"
#include "base/SysUtils.h"
#include "tests/support/QuorlFixture.h"

namespace quorlx_fault {

// A number from the environment (the long campaign raises the counts), or def.
inline int EnvCount(const char* name, int def) {
  const char* v = std::getenv(name);
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : def;
}

inline TLabel* Row(Unit1::TFormQuorl* f, int i) {
  TLabel* const rows[10] = {f->b1, f->b2, f->b3, f->b4, f->b5, f->b6, f->b7, f->b8, f->b9, f->b10};
  return rows[i - 1];
}

// The ten rows of one save: rank i holds "0ii c<copy>r<round>".
inline void SetTaggedRows(Unit1::TFormQuorl* f, int copy, long round) {
  for (int i = 1; i <= 10; ++i)
    Row(f, i)->SetCaption(Format("%.3d", 100 - i) + " c" + IntToStr(copy) + "r" + std::to_string(round));
}

// The tag of a list ("c3r17") when all ten rows come from one save, or
// "" when the rows are mixed or malformed.
inline std::string ListTag(const std::vector<std::string>& rows) {
  std::string tag;
  for (int i = 1; i <= 10; ++i) {
    const std::string& r = rows[i - 1];
    const std::string head = Format("%.3d", 100 - i) + " ";
    if (r.rfind(head, 0) != 0) return "";
    const std::string t = r.substr(head.size());
    if (i == 1) tag = t;
    else if (t != tag) return "";
  }
  return tag;
}

inline std::vector<std::string> StoredRows(const std::string& path) {
  TIniFile ini(path);
  std::vector<std::string> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back(ini.ReadString("Beste", "b" + IntToStr(i), "(none)"));
  return rows;
}

// The options of save `round`: hund and schnell both hold round % 200,
// the three switches round % 2.
inline void SetTaggedOptions(long round) {
  using namespace Unit1;
  laut = viel = ohne = round % 2 == 1;
  hund = schnell = static_cast<std::uint8_t>(round % 200);
}

// The round whose options the section holds (modulo 200), or -1 when the
// five values do not come from one save.
inline int OptionsRound(const std::string& path, const std::string& section) {
  TIniFile ini(path);
  const int h = ini.ReadInteger(section, "hund", -1), s = ini.ReadInteger(section, "schnell", -2);
  const int l = ini.ReadInteger(section, "laut", -1), v = ini.ReadInteger(section, "viel", -2),
            o = ini.ReadInteger(section, "ohne", -3);
  if (h != s || l != v || v != o || h < 0 || h % 2 != l) return -1;
  return h;
}

// The saving copy of a kill trial: the list read as the file holds it,
// then round after round from `first`, the best list (rank 1 taken every
// other round) and then the options, one byte on `doneFd` after each whole
// round, until it is killed; status 2 when a save is refused.
[[noreturn]] inline void SaveRoundsUntilKilled(Unit1::TFormQuorl* form, long first, int doneFd) {
  using namespace Unit1;
  try {
    form->bestlesen();
    for (long r = first;; ++r) {
      SetTaggedRows(form, 1, r);
      bester = r % 2 == 0;
      form->bestschreiben(false);
      SetTaggedOptions(r);
      form->schreiben();
      const char byte = 1;
      if (write(doneFd, &byte, 1) != 1) _exit(3);
    }
  } catch (...) { _exit(2); }
}

// Lets the saving copy run on for zero to two whole rounds and a random
// spin more; returns the last round it reported done.
inline long WaitForARandomInstant(std::mt19937& rng, int doneFd, long reported) {
  char byte;
  for (int k = static_cast<int>(rng() % 3); k > 0; --k)
    if (read(doneFd, &byte, 1) == 1) ++reported;
  volatile unsigned spin = 0;
  for (unsigned k = rng() % 400000; k > 0; --k) spin = spin + 1;
  return reported;
}

// The entry copy c saves in round r, and its score: every round beats the
// rounds before, so that most saves place their entry while the other
// copies save theirs.
inline int EntryScore(int copy, long round) { return static_cast<int>(std::min<long>(91, 3 * round + copy % 3)); }
inline std::string Entry(int copy, long round) {
  return Format("%.3d", EntryScore(copy, round)) + " c" + IntToStr(copy) + "r" + std::to_string(round);
}
inline int ScoreOf(const std::string& row) { return std::atoi(row.substr(0, 3).c_str()); }

// Eight (or `copies`) forked copies of the game, player "copy<N>" each,
// save their options and best-list entries at once, `saves` rounds, each
// game's entry placed on the list it read; `prepare`(N) runs first in each
// copy. Every list read is whole and in the list's order and no save is
// refused. No entry is lost: every entry that fewer than ten others match
// or beat is in the final list at `path`, in the list's order; "User"
// names the copy on rank 1; no copy's options are lost, and the other
// player's section the file started with ("[bert]" with "farbe=blau") is
// kept.
inline void SaveFromCopiesAtOnce(Unit1::TFormQuorl* form, const std::string& path, int copies, int saves,
                                 const std::function<void(int)>& prepare) {
  using namespace Unit1;
  const std::string free = "000 ***************";
  std::vector<pid_t> children;
  for (int c = 1; c <= copies; ++c) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failure = 0;
      try {
        benutzer = "copy" + std::to_string(c);
        laut = false;
        prepare(c);
        for (long r = 1; r <= saves && !failure; ++r) {
          punkte = EntryScore(c, r);
          form->showliste(true);
          // Every row read is free, this game's score or a saved entry,
          // in the list's order.
          for (int i = 1; i <= 10 && !failure; ++i) {
            const std::string row = Row(form, i)->Caption();
            const bool known = row == free || row == Format("%.3d", punkte) || [&] {
              const auto at = row.find(" c"), r_at = row.find('r', at + 2);
              if (at != 3 || r_at == std::string::npos) return false;
              return row == Entry(std::atoi(row.c_str() + 5), std::atol(row.c_str() + r_at + 1));
            }();
            if (!known || (i > 1 && ScoreOf(row) > ScoreOf(Row(form, i - 1)->Caption()))) failure = 10;
          }
          if (form->Edit1->Visible()) form->Edit1->SetText(Entry(c, r).substr(4));
          form->ok2Click(form->ok2);
          if (form->Panel2->Visible()) failure = 12;
          SetTaggedOptions(r);
          form->schreiben();
        }
      } catch (...) { failure = 11; }
      _exit(failure);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "copy " << child << ": " << (WEXITSTATUS(status) == 10 ? "read a broken list" : "failed");
  }
  TIniFile ini(path);
  const std::vector<std::string> stored = StoredRows(path);
  std::vector<std::string> all;
  for (int c = 1; c <= copies; ++c)
    for (long r = 1; r <= saves; ++r) all.push_back(Entry(c, r));
  for (int i = 1; i <= 10; ++i) {
    const std::string& row = stored[i - 1];
    EXPECT_NE(std::find(all.begin(), all.end(), row), all.end()) << "rank " << i << ": " << row;
    EXPECT_EQ(std::count(stored.begin(), stored.end(), row), 1) << row;
    if (i > 1) { EXPECT_LE(ScoreOf(row), ScoreOf(stored[i - 2])) << "rank " << i; }
  }
  for (const std::string& e : all) {
    const auto above =
        std::count_if(all.begin(), all.end(), [&](const std::string& o) { return o != e && ScoreOf(o) >= ScoreOf(e); });
    const auto higher =
        std::count_if(all.begin(), all.end(), [&](const std::string& o) { return ScoreOf(o) > ScoreOf(e); });
    const bool kept = std::find(stored.begin(), stored.end(), e) != stored.end();
    if (above < 10) { EXPECT_TRUE(kept) << e << " was lost"; }
    if (higher >= 10) { EXPECT_FALSE(kept) << e; }
  }
  // "User" names the copy whose entry took rank 1 last: the one there now.
  const std::string first = stored[0];
  EXPECT_EQ(ini.ReadString("Beste", "User", ""), "copy" + first.substr(5, first.find('r', 5) - 5));
  for (int c = 1; c <= copies; ++c)
    EXPECT_EQ(OptionsRound(path, "copy" + std::to_string(c)), saves % 200) << "copy" << c;
  EXPECT_EQ(ini.ReadString("bert", "farbe", ""), "blau");
}

// Games played in the headless window through the real input path.
class GameTest : public quorlx_test::QuorlTest {
 protected:
  // One game: the first level repeated, then a wrong press (1 point), or
  // all 13 levels (91 points). Returns when the best list is open.
  void PlayGame(bool win) {
    backend_->AdvanceClock(1000);
    backend_->Click(306, 36);
    backend_->RunScript();
    for (int level = 1; level <= (win ? 13 : 1); ++level) {
      const std::vector<int> seq = Unit1::folge;
      for (int f : seq) Press(f);
    }
    if (!win) Press((Unit1::folge[Unit1::zug] + 1) % 4);
  }
  void Press(int f) {
    static const TPoint kFieldPoint[4] = {{128, 146}, {245, 149}, {128, 262}, {244, 260}};
    backend_->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press(mbLeft).Release(mbLeft);
    backend_->RunScript();
  }
};

}  // namespace quorlx_fault
