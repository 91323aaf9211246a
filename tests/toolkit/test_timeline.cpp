// The schedule of the blocking waits: where a sleep and a limited wait
// count from, and the tick count, on a clock the test passes in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "toolkit/Timeline.h"

namespace {

// The origin of the tick count: 5 s on the clock.
constexpr std::int64_t kOrigin = 5'000'000'000;
// A moment `ms` (fractions too) after the origin.
std::int64_t At(double ms) { return kOrigin + std::llround(ms * 1e6); }

struct SleepCase {
  const char* what;
  std::int64_t inputMarginMs;         // 10 on the desktop, 30 on the page
  std::optional<double> inputBefore;  // an input taken before the last wait's end
  std::optional<double> wake;         // the end of the last wait
  std::optional<double> input;        // an input taken after it
  double begins;                      // the sleep begins
  std::uint32_t ms;                   // its length
  double ends;                        // it ends
};

TEST(Timeline, ASleepCountsFromTheWaitOrInputJustBeforeIt) {
  const SleepCase cases[] = {
      {"no wait before: from now", 10, {}, {}, {}, 3.4, 100, 103.4},
      {"9.999 ms after a wait's end: from that end", 10, {}, 1000.7, {}, 1010.699, 400, 1400.7},
      {"10 ms after a wait's end: from now", 10, {}, 1000.7, {}, 1010.7, 400, 1410.7},
      {"at a wait's end: from it", 10, {}, 1000.7, {}, 1000.7, 250, 1250.7},
      {"9.999 ms after an input after the wait: from the input", 10, {}, 1000, 1050, 1059.999, 333, 1383},
      {"10 ms after an input after the wait: from now", 10, {}, 1000, 1050, 1060, 333, 1393},
      {"an input just after the wait's end: from the input", 10, {}, 1000, 1002, 1004, 100, 1102},
      {"an input before the wait's end shifts nothing", 10, 995, 1000, {}, 1005, 100, 1100},
      {"on the page 29.999 ms after an input: from the input", 30, {}, 1000, 1050, 1079.999, 333, 1383},
      {"on the page 30 ms after an input: from now", 30, {}, 1000, 1050, 1080, 333, 1413},
      {"on the page the wait's end still follows for 10 ms only", 30, {}, 1000, {}, 1015, 100, 1115},
  };
  for (const SleepCase& c : cases) {
    SCOPED_TRACE(c.what);
    Timeline t(kOrigin, c.inputMarginMs * 1'000'000);
    if (c.inputBefore) t.InputTaken(At(*c.inputBefore));
    if (c.wake) t.Woke(At(*c.wake));
    if (c.input) t.InputTaken(At(*c.input));
    EXPECT_EQ(t.SleepDeadline(At(c.begins), c.ms), At(c.ends));
  }
}

// Just after a wait's end the count goes on in whole milliseconds from
// that end, so a busy wait ends as many milliseconds after it as it asks.
TEST(Timeline, TheTickCountFollowsAWaitsEndForTenMilliseconds) {
  struct Case {
    std::optional<double> wake;
    double now;
    std::uint32_t ticks;
  } const cases[] = {
      {{}, 1234.5, 1234},
      {1000.7, 1000.7, 1000},
      // From the end: 3.9 ms after it (the plain count says 1004).
      {1000.7, 1004.6, 1003},
      {1000.7, 1010.699, 1009},
      // The plain count again.
      {1000.7, 1010.7, 1010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    Timeline t(kOrigin);
    if (c.wake) t.Woke(At(*c.wake));
    EXPECT_EQ(t.Ticks(At(c.now)), c.ticks);
  }
}

// A wait ends where the tick count reaches its target; one that input cut
// short and that is begun again for the rest keeps its end.
TEST(Timeline, ALimitedWaitEndsWhereTheTickCountReachesItsTarget) {
  struct Wait {
    double begins;
    std::uint32_t ms;
    double ends;
  };
  struct Case {
    const char* what;
    std::optional<double> wake;  // the end of the wait before
    Wait first;
    std::optional<Wait> again;  // begun again after input cut the first short
  } const cases[] = {
      {"no wait before: on the whole millisecond of the count", {}, {100.3, 50, 150}, {}},
      {"just after a wait: as many milliseconds after its end", 1000.7, {1002.9, 50, 1052.7}, {}},
      {"begun again for the rest: the same end", 1000.7, {1002.9, 50, 1052.7}, Wait{1030.2, 22, 1052.7}},
      {"begun again for more than the rest: an end of its own", 1000.7, {1002.9, 50, 1052.7}, Wait{1030.2, 23, 1053}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Timeline t(kOrigin);
    if (c.wake) t.Woke(At(*c.wake));
    EXPECT_EQ(t.WaitDeadline(At(c.first.begins), c.first.ms), At(c.first.ends));
    if (!c.again) continue;
    t.WaitCutShort();
    EXPECT_EQ(t.WaitDeadline(At(c.again->begins), c.again->ms), At(c.again->ends));
  }
}

}  // namespace
