// The clock of the real program's waits and sounds: the monotonic clock in
// nanoseconds, and absolute moments on it for timers and sleeps.
#pragma once

#include <time.h>

#include <cerrno>
#include <cstdint>

inline std::int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A moment or a span in nanoseconds as a timespec.
inline timespec NsToTimespec(std::int64_t ns) {
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// Sleeps until the monotonic clock reaches ns, through signals too.
inline void SleepUntilNs(std::int64_t ns) {
  const timespec at = NsToTimespec(ns);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
}
