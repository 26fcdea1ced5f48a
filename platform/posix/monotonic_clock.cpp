#include "platform/posix/monotonic_clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "platform/native_clock.h"

namespace platform {

namespace posix {

namespace {

std::uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace

std::uint32_t MonotonicClock::GetTickCount() {
  return static_cast<std::uint32_t>(MonotonicMilliseconds());
}

std::uint64_t MonotonicClock::Microseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void MonotonicClock::Sleep(std::uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000u),
                static_cast<long>(milliseconds % 1000u) * 1000000L};
  // A signal cuts nanosleep short; the rest of the time is slept again.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void MonotonicClock::SleepSince(std::uint32_t start, std::uint32_t milliseconds) {
  const std::uint64_t now = MonotonicMilliseconds();
  // Elapsed in the 32-bit counter, so that a start from before its wrap counts right.
  const std::uint32_t elapsed = static_cast<std::uint32_t>(now) - start;
  if (elapsed >= milliseconds) return;
  // The instant the counter reads start + milliseconds: the start of that millisecond.
  const std::uint64_t end = now + (milliseconds - elapsed);
  const timespec deadline{static_cast<time_t>(end / 1000u),
                          static_cast<long>(end % 1000u) * 1000000L};
  // A signal cuts the sleep short; the same deadline is slept to again.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace posix

std::unique_ptr<Clock> CreateNativeClock() {
  return std::make_unique<posix::MonotonicClock>();
}

}  // namespace platform
