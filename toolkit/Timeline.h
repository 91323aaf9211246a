// The schedule of the blocking waits, the same on every backend: when a
// sleep, a synchronous sound or a limited wait for input ends, and the
// tick count a busy wait sees meanwhile. The backend passes in its clock
// (nanoseconds of a monotonic clock), waits until the deadline it is
// given and says when a wait ran to its end and when it took input.
//
// The steps of a sequence keep their times exactly: a blocking sleep that
// begins within 10 ms of the end of the previous one counts from that
// end, so the painting and sound between two steps is not added to every
// step and a whole display takes the sum of its steps. A sleep that
// begins just after an input that came after that end counts from the
// input: the press that lit a field, started the countdown or began the
// failure display.
#pragma once

#include <cstdint>

class Timeline {
 public:
  // How long after the end of a wait the next one still counts from it.
  static constexpr std::int64_t kFollowNs = 10'000'000;

  // `origin`: the clock when the tick count is 0. `inputFollowNs`: how
  // long after an input a sleep still counts from it.
  explicit Timeline(std::int64_t origin, std::int64_t inputFollowNs = kFollowNs)
      : origin_(origin), input_follow_(inputFollowNs) {}

  // Milliseconds since the origin, wrapping at 2^32. Just after a wait
  // that ran to its end they count in whole milliseconds from that end, so
  // a busy wait that follows it ends as many milliseconds after it as it
  // asks for (the count never runs backwards: it lags the plain count by
  // less than a millisecond).
  std::uint32_t Ticks(std::int64_t now) const;

  // Where a wait beginning now counts from: with `afterInput` (a sleep),
  // an input taken within the input margin that came after the last
  // wait's end; else that end when it lies within kFollowNs; else now.
  std::int64_t Start(std::int64_t now, bool afterInput) const;

  // The end of a blocking sleep of `ms` beginning now.
  std::int64_t SleepDeadline(std::int64_t now, std::uint32_t ms) const {
    return Start(now, true) + static_cast<std::int64_t>(ms) * 1'000'000;
  }

  // The end of a limited wait for input of `ms` beginning now: it ends when
  // the tick count reaches its target, counted from the wait before when
  // that just ended; a wait that input ended early (WaitCutShort) and
  // that is begun again for the rest keeps its deadline.
  std::int64_t WaitDeadline(std::int64_t now, std::uint32_t ms);
  // The wait of the last WaitDeadline was ended by input before its end.
  void WaitCutShort() { cut_short_ = true; }

  // A wait ran to its end at `at` (its deadline).
  void Woke(std::int64_t at) { last_wake_ = at; }
  // An input that came after the last wait's end was taken now.
  void InputTaken(std::int64_t now) { last_input_ = now; }
  // Where the last wait that ran to its end ended (0: none yet).
  std::int64_t LastWake() const { return last_wake_; }

 private:
  std::uint32_t TicksAt(std::int64_t t) const { return static_cast<std::uint32_t>((t - origin_) / 1'000'000); }

  const std::int64_t origin_;
  const std::int64_t input_follow_;
  std::int64_t last_wake_ = 0;   // where the last wait that ran to its end ended
  std::int64_t last_input_ = 0;  // when the last input that came after it was taken
  // The last limited wait: its tick target and deadline, and whether input
  // cut it short.
  bool cut_short_ = false;
  std::uint32_t wait_target_ = 0;
  std::int64_t wait_deadline_ = 0;
};
