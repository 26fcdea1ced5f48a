// The Win32 serial layer: failures come back with the system's own codes.

#include "platform/win32/win32_serial.h"

#include <gtest/gtest.h>

#include "link/Com_p04.h"
#include "platform/win32/tick_clock.h"

namespace {

TEST(Win32SerialTest, AMissingPortIsNotFound) {
  platform::win32::Win32Serial serial;
  platform::win32::TickClock clock;
  CP04 link(serial, clock);
  link.SetPort(251);
  EXPECT_EQ(link.Open(), static_cast<std::int32_t>(platform::kErrorFileNotFound));
  EXPECT_FALSE(link.IsOpen());
}

TEST(Win32SerialTest, CallsOnABadHandleFailWithTheirErrorCode) {
  platform::win32::Win32Serial serial;
  platform::Dcb dcb{};
  EXPECT_FALSE(serial.GetCommState(platform::kInvalidHandle, dcb));
  EXPECT_EQ(serial.GetLastError(), platform::kErrorInvalidHandle);
}

TEST(Win32SerialTest, BytesWaitingOnABadHandleFailsWithItsErrorCode) {
  platform::win32::Win32Serial serial;
  std::uint32_t count = 99;
  EXPECT_FALSE(serial.BytesWaiting(platform::kInvalidHandle, count));
  EXPECT_EQ(serial.GetLastError(), platform::kErrorInvalidHandle);
  EXPECT_EQ(count, 0u);
}

TEST(Win32SerialTest, LineErrorsOnABadHandleFailWithItsErrorCode) {
  platform::win32::Win32Serial serial;
  std::uint32_t errors = 99;
  EXPECT_FALSE(serial.LineErrors(platform::kInvalidHandle, errors));
  EXPECT_EQ(serial.GetLastError(), platform::kErrorInvalidHandle);
  EXPECT_EQ(errors, 0u);
}

// The performance counter's microseconds keep pace with the tick counter.
TEST(Win32SerialTest, MicrosecondsFollowTheTicks) {
  platform::win32::TickClock clock;
  const std::uint64_t start = clock.Microseconds();
  clock.Sleep(40);
  const std::uint64_t elapsed = clock.Microseconds() - start;
  EXPECT_GE(elapsed, 39'000u);
  EXPECT_LT(elapsed, 1'000'000u);
}

TEST(Win32SerialTest, SleepLetsTheTicksPass) {
  platform::win32::TickClock clock;
  const std::uint32_t start = clock.GetTickCount();
  clock.Sleep(40);
  // The tick counter moves in steps of up to 16 ms, and may be read a step late.
  EXPECT_GE(clock.GetTickCount() - start, 40u - 16u);
}

}  // namespace
