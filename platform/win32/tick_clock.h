#pragma once
// The Windows tick counter and Sleep, and the performance counter for the
// link's microseconds (its frequency is fixed at boot, 10 MHz on current
// systems).

#include "platform/clock.h"

namespace platform::win32 {

class TickClock final : public Clock {
 public:
  std::uint32_t GetTickCount() override;
  std::uint64_t Microseconds() override;
  void Sleep(std::uint32_t milliseconds) override;
};

}  // namespace platform::win32
