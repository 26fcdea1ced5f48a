/*
 * Gives the program its Windows clock: milliseconds from the system tick counter, which wraps
 * after about 49.7 days, microseconds from the performance counter, and real sleeps;
 * CreateNativeClock hands this clock out.
 */
#include "platform/win32/tick_clock.h"

#include <windows.h>

#include <memory>

#include "platform/native_clock.h"

namespace platform {

namespace win32 {

std::uint32_t TickClock::GetTickCount() {
  return ::GetTickCount();
}

// Example at 10 MHz: 25,000,000 counts give 2 × 1,000,000 plus 5,000,000 × 1,000,000 / 10,000,000,
// so 2,500,000 µs.
std::uint64_t TickClock::Microseconds() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER count{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&count);
  const auto ticks = static_cast<std::uint64_t>(count.QuadPart);
  const auto per_second = static_cast<std::uint64_t>(frequency.QuadPart);
  // Split so that the product cannot overflow for centuries of uptime.
  return ticks / per_second * 1000000u + ticks % per_second * 1000000u / per_second;
}

void TickClock::Sleep(std::uint32_t milliseconds) {
  ::Sleep(milliseconds);
}

}  // namespace win32

std::unique_ptr<Clock> CreateNativeClock() {
  return std::make_unique<win32::TickClock>();
}

}  // namespace platform
