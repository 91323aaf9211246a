#include "toolkit/Timeline.h"

std::int64_t Timeline::Start(std::int64_t now, bool afterInput) const {
  if (afterInput && last_input_ > last_wake_ && now - last_input_ < input_follow_) return last_input_;
  if (last_wake_ != 0 && now - last_wake_ < kFollowNs && now >= last_wake_) return last_wake_;
  return now;
}

std::uint32_t Timeline::Ticks(std::int64_t now) const {
  const std::int64_t start = Start(now, false);
  return TicksAt(start) + static_cast<std::uint32_t>((now - start) / 1'000'000);
}

std::int64_t Timeline::WaitDeadline(std::int64_t now, std::uint32_t ms) {
  const std::uint32_t target = Ticks(now) + ms;
  std::int64_t deadline;
  if (cut_short_ && target == wait_target_) {
    deadline = wait_deadline_;
  } else if (const std::int64_t start = Start(now, false); start != now) {
    deadline = start + static_cast<std::int64_t>(static_cast<std::int32_t>(target - TicksAt(start))) * 1'000'000;
  } else {
    // On the next whole millisecond of the count, where the tick counter
    // reaches the target.
    deadline = now + static_cast<std::int64_t>(ms) * 1'000'000 - (now - origin_) % 1'000'000;
  }
  cut_short_ = false;
  wait_target_ = target;
  wait_deadline_ = deadline;
  return deadline;
}
