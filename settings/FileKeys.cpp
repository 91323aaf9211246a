#include "settings/FileKeys.h"

#include <algorithm>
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

long long LeastPlayMs(int score) {
  // The game's timings at its fastest speed (Schnell): the countdown, a
  // computer's tone lit 225 ms with a gap of 120 ms after all but the
  // newest of a playback, each press of the player 175 ms (a press while
  // a field is lit is dropped), and 1000 ms after a level is complete.
  constexpr long long kCountdown = 333 + 1000 + 620, kLit = 225, kGap = 120, kPress = 175, kLevelPause = 1000;
  long long t = kCountdown;
  int points = 0;
  for (int level = 1; points < score; ++level) {
    t += (level - 1) * (kLit + kGap) + kLit;  // the playback of `level` tones
    const int presses = std::min(level, score - points);
    t += presses * kPress;
    points += presses;
    if (points < score) t += kLevelPause;
  }
  return t;
}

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
    k.leastPlayMs = LeastPlayMs;
    return k;
  }();
  return keys;
}

}  // namespace Unit1
