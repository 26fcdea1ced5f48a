#pragma once
// A clock whose time moves only when told to, so tests and simulations run a
// whole update in no real time. Each reading of GetTickCount lets one
// millisecond pass, so that loops polling it end; Sleep lets the whole
// duration pass. SleepSince reads the counter until the time has passed, as
// the link's waits always did here, so that every recorded timeline stays
// to the millisecond what it was.

#include <cstdint>

#include "platform/clock.h"

namespace platform {

class VirtualClock final : public ManualClock {
 public:
  explicit VirtualClock(std::uint32_t start = 0) : now_(start) {}

  std::uint32_t GetTickCount() override { return now_++; }
  void Sleep(std::uint32_t milliseconds) override { Advance(milliseconds); }
  void SleepSince(std::uint32_t start, std::uint32_t milliseconds) override {
    while (GetTickCount() - start < milliseconds) {
    }
  }

  std::uint32_t Now() const override { return now_; }
  void Advance(std::uint32_t milliseconds) override { now_ += milliseconds; }

 private:
  std::uint32_t now_;  // wraps modulo 2^32 like the system's tick counter
};

}  // namespace platform
