#include "bestlist/Placing.h"

#include "platform/SysUtils.h"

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

}  // namespace Unit1
