// The Linux serial layer under the link, on a real pseudo-terminal whose
// other end plays the device. Real time.

#include "platform/posix/posix_serial.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

#include "link/Com_p04.h"
#include "platform/posix/monotonic_clock.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCom = 5;

class PosixSerialTest : public ::testing::Test {
 protected:
  PosixSerialTest() {
    device_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(device_);
    unlockpt(device_);
    fs::create_symlink(ptsname(device_), dir_ / ("COM" + std::to_string(kCom)));
    link.SetPort(kCom);
  }
  ~PosixSerialTest() override {
    link.Close();
    close(device_);
    fs::remove_all(dir_);
  }

  // The line settings as the device end sees them.
  termios2 DeviceSideLine() const {
    termios2 line{};
    ioctl(device_, TCGETS2, &line);
    return line;
  }
  int ReadAtDevice() const {
    pollfd ready{device_, POLLIN, 0};
    std::uint8_t byte = 0;
    if (poll(&ready, 1, 2000) != 1 || read(device_, &byte, 1) != 1) return -1;
    return byte;
  }

  static fs::path MakeComDir() {
    char pattern[] = "/tmp/kst-serial-XXXXXX";
    return mkdtemp(pattern);
  }

  fs::path dir_ = MakeComDir();
  int device_ = -1;
  platform::posix::PosixSerial serial{{"/nonexistent-dev", dir_}};
  platform::posix::MonotonicClock clock;
  CP04 link{serial, clock};
};

TEST_F(PosixSerialTest, ASilentLineGivesNoReplyAfterTheReadTimeOuts) {
  ASSERT_EQ(link.Open(), kLinkOk);
  std::int32_t out = -5;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.ReadByte(out), kLinkNoReply);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(1095));
  EXPECT_LE(elapsed, std::chrono::milliseconds(1400));
  EXPECT_EQ(out, -5);
}

TEST_F(PosixSerialTest, APortHeldElsewhereIsDeniedAndAMissingOneIsNotFound) {
  ASSERT_EQ(link.Open(), kLinkOk);
  platform::posix::PosixSerial other_program({"/nonexistent-dev", dir_});
  EXPECT_EQ(other_program.CreateFileA("\\\\.\\COM5"), platform::kInvalidHandle);
  EXPECT_EQ(other_program.GetLastError(), platform::kErrorAccessDenied);
  EXPECT_EQ(other_program.CreateFileA("\\\\.\\COM6"), platform::kInvalidHandle);
  EXPECT_EQ(other_program.GetLastError(), platform::kErrorFileNotFound);

  ASSERT_EQ(link.Close(), kLinkOk);
  const platform::PortHandle port = other_program.CreateFileA("\\\\.\\COM5");
  EXPECT_NE(port, platform::kInvalidHandle);
  EXPECT_TRUE(other_program.CloseHandle(port));
}

TEST_F(PosixSerialTest, SettingsAndBytesReachTheOtherEndAndTheOldSettingsComeBack) {
  const termios2 before = DeviceSideLine();
  ASSERT_EQ(link.Open(), kLinkOk);
  const termios2 line = DeviceSideLine();
  EXPECT_EQ(line.c_ospeed, 9600u);
  // A pseudo-terminal has no parity bit to send and clears PARENB; the
  // parity check asked for still shows as INPCK.
  EXPECT_EQ(line.c_cflag & (CSIZE | PARODD | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
  EXPECT_NE(line.c_iflag & INPCK, 0u);
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);

  EXPECT_EQ(link.WriteByte(0x80), kLinkOk);
  EXPECT_EQ(ReadAtDevice(), 0x80);
  const std::uint8_t ready = 0x81;
  ASSERT_EQ(write(device_, &ready, 1), 1);
  std::int32_t got = 0;
  EXPECT_EQ(link.ReadByte(got), kLinkOk);
  EXPECT_EQ(got, 0x81);

  for (const std::int32_t rate : {14400, 56000, 128000, 256000, 115200}) {
    EXPECT_EQ(link.SetBaudRate(rate), kLinkOk);
    EXPECT_EQ(DeviceSideLine().c_ospeed, static_cast<speed_t>(rate));
  }

  ASSERT_EQ(link.Close(), kLinkOk);
  const termios2 after = DeviceSideLine();
  EXPECT_EQ(after.c_ospeed, before.c_ospeed);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
}

// What the device sent and the program has not read yet, counted without
// taking it: the link looks before each command.
TEST_F(PosixSerialTest, BytesWaitingCountsWhatArrivedWithoutReadingIt) {
  const platform::PortHandle handle = serial.CreateFileA("\\\\.\\COM5");
  ASSERT_NE(handle, platform::kInvalidHandle);
  platform::Dcb raw{};  // the line as the link sets it: raw, not a line at a time
  ASSERT_TRUE(serial.GetCommState(handle, raw));
  raw.BaudRate = 9600;
  raw.Parity = platform::kEvenParity;
  ASSERT_TRUE(serial.SetCommState(handle, raw));
  std::uint32_t count = 99;
  EXPECT_TRUE(serial.BytesWaiting(handle, count));
  EXPECT_EQ(count, 0u);
  const std::uint8_t sent[] = {0x84, 0x84};
  ASSERT_EQ(write(device_, sent, sizeof sent), 2);
  pollfd ready{static_cast<int>(handle), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 2000), 1);
  EXPECT_TRUE(serial.BytesWaiting(handle, count));
  EXPECT_EQ(count, 2u);
  std::uint8_t byte = 0;
  std::uint32_t read_count = 0;
  ASSERT_TRUE(serial.ReadFile(handle, &byte, 1, read_count));
  EXPECT_TRUE(serial.BytesWaiting(handle, count));
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(serial.CloseHandle(handle));
  EXPECT_FALSE(serial.BytesWaiting(handle, count));
  EXPECT_EQ(serial.GetLastError(), platform::kErrorInvalidHandle);
}

// A pseudo-terminal keeps no error counters: it reports no line errors,
// and that is no failure; a closed handle is one.
TEST_F(PosixSerialTest, APseudoTerminalReportsNoLineErrors) {
  const platform::PortHandle handle = serial.CreateFileA("\\\\.\\COM5");
  ASSERT_NE(handle, platform::kInvalidHandle);
  std::uint32_t errors = 99;
  EXPECT_TRUE(serial.LineErrors(handle, errors));
  EXPECT_EQ(errors, 0u);
  EXPECT_TRUE(serial.CloseHandle(handle));
  EXPECT_FALSE(serial.LineErrors(handle, errors));
  EXPECT_EQ(serial.GetLastError(), platform::kErrorInvalidHandle);
}

// Microseconds move on with the ticks and never go back.
TEST(MonotonicClockTest, MicrosecondsFollowTheTicks) {
  platform::posix::MonotonicClock clock;
  const std::uint64_t start = clock.Microseconds();
  clock.Sleep(5);
  const std::uint64_t after = clock.Microseconds();
  EXPECT_GE(after - start, 5000u);
  EXPECT_LT(after - start, 1'000'000u);
}

TEST(MonotonicClockTest, SleepLetsTheTicksPass) {
  platform::posix::MonotonicClock clock;
  const std::uint32_t start = clock.GetTickCount();
  clock.Sleep(30);
  EXPECT_GE(clock.GetTickCount() - start, 30u);
}

// A wait from a tick read part way through a millisecond ends as the
// counter reaches its end, as reading the counter in a loop did, not that
// part of a millisecond later, as a sleep for the whole milliseconds from
// now would (half a millisecond on average, for each data byte's pause).
TEST(MonotonicClockTest, SleepSinceEndsAsTheCounterReachesItsEnd) {
  platform::posix::MonotonicClock clock;
  std::vector<long> past_the_tick_us;
  for (int run = 0; run < 21; ++run) {
    // Starts spread over the millisecond.
    const timespec phase{0, (run * 47 % 21) * 45'000L};
    nanosleep(&phase, nullptr);
    const std::uint32_t start = clock.GetTickCount();
    clock.SleepSince(start, 3);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    EXPECT_GE(clock.GetTickCount() - start, 3u);
    past_the_tick_us.push_back(now.tv_nsec % 1'000'000 / 1000);
  }
  std::sort(past_the_tick_us.begin(), past_the_tick_us.end());
  // Half a millisecond with a relative sleep; the wake-up's latency with this one.
  EXPECT_LT(past_the_tick_us[past_the_tick_us.size() / 2], 300);
}

}  // namespace
