#include "bestlist/Placing.h"

#include "base/SysUtils.h"

namespace Unit1 {

std::string First3(const std::string& entry) {
  std::u32string text = Utf8ToU32(entry);
  if (text.size() > 3) text.resize(3);
  return U32ToUtf8(text);
}

int PlaceEntry(ListRows& rows, int score, const std::string& entry) {
  for (int i = 1; i <= 10; ++i) {
    // A rank that is no number (an empty row, a text changed by hand)
    // counts as 0, a free rank: the score is placed, and the broken text
    // moves down like a free rank's.
    int rank = 0;
    if (!TryStrToInt(First3(rows[i - 1]), rank)) rank = 0;
    if (rank < score) {  // equal scores stay above
      for (int a = 10; a > i; --a) rows[a - 1] = rows[a - 2];
      rows[i - 1] = entry;
      return i;
    }
  }
  return 0;
}

int EntryScore(const std::string& text, int top) {
  if (text.size() < 3) return 0;
  int score = 0;
  for (int i = 0; i < 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    score = score * 10 + (text[i] - '0');
  }
  if (score < 1 || score > top) return 0;
  if (text.size() == 3) return score;
  const std::size_t name = Utf8ToU32(text.substr(4)).size();
  return text[3] == ' ' && name >= 1 && name <= 15 ? score : 0;
}

bool MayBeCleared(const ListRows& rows) { return First3(rows[0]) != "000" && First3(rows[9]) != "000"; }

}  // namespace Unit1
