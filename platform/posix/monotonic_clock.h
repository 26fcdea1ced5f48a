#pragma once
// Milliseconds of CLOCK_MONOTONIC, truncated to 32 bits like the Windows
// tick counter. SleepSince sleeps to the instant the counter reaches its
// end, not for a number of milliseconds from now: a relative sleep starts
// part way through a millisecond and overshoots the end by that part, which
// ticks paced one after the other would add up.

#include "platform/clock.h"

namespace platform::posix {

class MonotonicClock final : public Clock {
 public:
  std::uint32_t GetTickCount() override;
  std::uint64_t Microseconds() override;  // std::chrono::steady_clock, nanoseconds on Linux
  void Sleep(std::uint32_t milliseconds) override;
  void SleepSince(std::uint32_t start, std::uint32_t milliseconds) override;
};

}  // namespace platform::posix
