#include "settings/FileKeys.h"

#include <cstdint>
#include <limits>

#include "bestlist/Placing.h"
#include "base/SysUtils.h"

namespace Unit1 {

namespace {

ListRows AsRows(const std::vector<std::string>& v) {
  ListRows rows;
  for (std::size_t i = 0; i < rows.size() && i < v.size(); ++i) rows[i] = v[i];
  return rows;
}

}  // namespace

std::string RowKey(int i) { return "b" + IntToStr(i + 1); }

const SharedFileKeys& FileKeys() {
  static const SharedFileKeys keys = [] {
    SharedFileKeys k;
    k.list = kBeste;
    for (int i = 0; i < 10; ++i) k.rows.push_back(RowKey(i));
    k.holder = kUser;
    k.freeRow = kFreeRank;
    k.options.assign(kOptionKeys.begin(), kOptionKeys.end());
    k.optionMax = std::numeric_limits<std::uint8_t>::max();
    k.entryScore = [](const std::string& text) { return EntryScore(text, kTopScore); };
    k.place = [](std::vector<std::string>& rows, int score, const std::string& entry) {
      ListRows r = AsRows(rows);
      const int rank = PlaceEntry(r, score, entry);
      rows.assign(r.begin(), r.end());
      return rank;
    };
    k.mayClear = [](const std::vector<std::string>& rows) { return MayBeCleared(AsRows(rows)); };
    // A save of a new entry: the ten rows expected as they were read and
    // written, and the holder.
    k.maxChanges = 2 * k.rows.size() + 1;
    return k;
  }();
  return keys;
}

}  // namespace Unit1
