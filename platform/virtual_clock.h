#pragma once
// A clock whose time moves only when told to, so tests and simulations run a
// whole update in no real time. Each reading of GetTickCount lets one
// millisecond pass, so that loops polling it end; Sleep lets the whole
// duration pass. SleepSince reads the counter until the time has passed, as
// the link's waits always did here, so that every recorded timeline stays
// to the millisecond what it was. Time is kept in microseconds, so that a
// simulated line can deliver its bytes at the wire's own pace (1146 µs a
// byte at 9600); reading Microseconds lets no time pass.

#include <cstdint>

#include "platform/clock.h"

namespace platform {

class VirtualClock final : public ManualClock {
 public:
  explicit VirtualClock(std::uint32_t start = 0) : now_us_(std::uint64_t{start} * 1000u) {}

  std::uint32_t GetTickCount() override {
    const std::uint32_t tick = Now();
    now_us_ += 1000u;
    return tick;
  }
  std::uint64_t Microseconds() override { return now_us_; }
  void Sleep(std::uint32_t milliseconds) override { Advance(milliseconds); }
  void SleepSince(std::uint32_t start, std::uint32_t milliseconds) override {
    while (GetTickCount() - start < milliseconds) {
    }
  }

  // The tick counter wraps modulo 2^32 like the system's.
  std::uint32_t Now() const override { return static_cast<std::uint32_t>(now_us_ / 1000u); }
  void Advance(std::uint32_t milliseconds) override {
    now_us_ += std::uint64_t{milliseconds} * 1000u;
  }
  void AdvanceMicroseconds(std::uint64_t microseconds) { now_us_ += microseconds; }
  std::uint64_t NowMicroseconds() const { return now_us_; }

 private:
  std::uint64_t now_us_;
};

}  // namespace platform
