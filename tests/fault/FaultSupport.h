// Helpers of the fault suite: saves whose every row and option tells which
// copy made it in which round, so that a file mixed from two saves shows.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/IniFiles.h"
#include "platform/SysUtils.h"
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
