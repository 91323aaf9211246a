// Helpers of the fault suite: saves whose every row and option tells which
// copy made it in which round, so that a file mixed from two saves shows.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/IniFiles.h"
#include "platform/SysUtils.h"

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

// The saving copy of a kill trial: round after round from `first`, the
// best list (rank 1 taken every other round) and then the options, one
// byte on `doneFd` after each whole round, until it is killed; status 2
// when a save is refused.
[[noreturn]] inline void SaveRoundsUntilKilled(Unit1::TFormQuorl* form, long first, int doneFd) {
  using namespace Unit1;
  try {
    for (long r = first;; ++r) {
      SetTaggedRows(form, 1, r);
      bester = r % 2 == 0;
      form->bestschreiben(false);
      SetTaggedOptions(r);
      form->schreiben();
      const char byte = 1;
      if (write(doneFd, &byte, 1) != 1) _exit(3);
    }
  } catch (...) {
    _exit(2);
  }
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

// Eight (or `copies`) forked copies of the game, player "copy<N>" each,
// save their options and the best list at once, `saves` rounds, each
// reading the list before it saves; `prepare`(N) runs first in each copy.
// Every copy must end well (no list read mixed, no save refused), and the
// file at `path` must hold a whole list of a last save and
// every copy's last options, and the other player's section the file
// started with ("[bert]" with "farbe=blau") must be kept.
inline void SaveFromCopiesAtOnce(Unit1::TFormQuorl* form, const std::string& path, int copies, int saves,
                                 const std::function<void(int)>& prepare) {
  using namespace Unit1;
  std::vector<pid_t> children;
  for (int c = 1; c <= copies; ++c) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failure = 0;
      try {
        benutzer = "copy" + std::to_string(c);
        prepare(c);
        for (long r = 1; r <= saves && !failure; ++r) {
          form->bestlesen();
          std::vector<std::string> read;
          for (int i = 1; i <= 10; ++i) read.push_back(Row(form, i)->Caption());
          const bool fresh = read == std::vector<std::string>(10, "000 ***************");
          if (!fresh && ListTag(read).empty()) failure = 10;
          SetTaggedRows(form, c, r);
          bester = true;
          form->bestschreiben(false);
          SetTaggedOptions(r);
          form->schreiben();
        }
      } catch (...) {
        failure = 11;
      }
      _exit(failure);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "copy " << child << ": " << (WEXITSTATUS(status) == 10 ? "read a mixed list" : "a save failed");
  }
  TIniFile ini(path);
  const std::string tag = ListTag(StoredRows(path));
  EXPECT_NE(tag, "");
  EXPECT_EQ(tag.substr(tag.find('r')), "r" + std::to_string(saves)) << "the last list is a last save";
  for (int c = 1; c <= copies; ++c)
    EXPECT_EQ(OptionsRound(path, "copy" + std::to_string(c)), saves % 200) << "copy" << c;
  EXPECT_EQ(ini.ReadString("Beste", "User", "").rfind("copy", 0), 0u);
  EXPECT_EQ(ini.ReadString("bert", "farbe", ""), "blau");
}

}  // namespace quorlx_fault
