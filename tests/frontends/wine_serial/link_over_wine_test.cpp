// The device link over the Windows serial layer, run under Wine against the
// simulated device on a pseudo-terminal: COM<n> in $KST_WINE_COM, the device
// started with variant 3, version 3.2 and serial number 423456789.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "link/Com_p04.h"
#include "platform/win32/tick_clock.h"
#include "platform/win32/win32_serial.h"

namespace {

std::int32_t DevicePort() {
  const char* com = std::getenv("KST_WINE_COM");
  return com == nullptr ? -1 : std::atoi(com);
}

class LinkOverWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(DevicePort(), 0) << "KST_WINE_COM names the device's COM port";
    link_.SetPort(DevicePort());
  }

  platform::win32::Win32Serial serial_;
  platform::win32::TickClock clock_;
  CP04 link_{serial_, clock_};
};

TEST_F(LinkOverWineTest, ReadsTheDevicesIdentityVariantAndVersion) {
  ASSERT_EQ(link_.Open(), kLinkOk);
  ASSERT_EQ(link_.Connect(5), kLinkOk);
  char identity[4] = {};
  EXPECT_EQ(link_.ReadIdentity(identity), kLinkOk);
  EXPECT_STREQ(identity, "P04");
  std::int32_t variant = 0;
  EXPECT_EQ(link_.ReadVariant(variant), kLinkOk);
  EXPECT_EQ(variant, 3);
  unsigned major = 0;
  unsigned minor = 0;
  EXPECT_EQ(link_.ReadVersion(major, minor), kLinkOk);
  EXPECT_EQ(major, 3u);
  EXPECT_EQ(minor, 2u);
  std::uint32_t serial_number = 0;
  EXPECT_EQ(link_.ReadSerialNumber(serial_number), kLinkOk);
  EXPECT_EQ(serial_number, 423456789u);
  // Leaving sets the line's rate once more, then closes the port.
  EXPECT_EQ(link_.Disconnect(), kLinkOk);
  EXPECT_FALSE(link_.IsOpen());
}

// The link's line settings and time-outs set through the Windows serial
// layer, twice as the link does, and read back. Parity and DTR are left
// out: a pseudo-terminal carries neither, and Wine reads DTR back from the
// terminal's hang-up flag.
TEST_F(LinkOverWineTest, ThePortTakesTheLinksSettingsAgainAndAgain) {
  const std::string name = "\\\\.\\COM" + std::to_string(DevicePort());
  const platform::PortHandle port = serial_.CreateFileA(name.c_str());
  ASSERT_NE(port, platform::kInvalidHandle) << serial_.GetLastError();
  const platform::Dcb& wanted = link_.GetSettings();
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(serial_.SetCommState(port, wanted)) << round << ": " << serial_.GetLastError();
  }
  platform::Dcb held{};
  ASSERT_TRUE(serial_.GetCommState(port, held)) << serial_.GetLastError();
  EXPECT_EQ(held.BaudRate, 9600u);
  EXPECT_EQ(held.ByteSize, 8u);
  EXPECT_EQ(held.StopBits, platform::kOneStopBit);
  EXPECT_EQ(held.fBinary, 1u);
  EXPECT_EQ(held.fOutxCtsFlow, 0u);
  EXPECT_EQ(held.fOutxDsrFlow, 0u);
  EXPECT_EQ(held.fOutX, 0u);
  EXPECT_EQ(held.fInX, 0u);
  EXPECT_EQ(held.fRtsControl, platform::kRtsControlEnable);

  const platform::CommTimeouts& timeouts = link_.GetTimeouts();
  ASSERT_TRUE(serial_.SetCommTimeouts(port, timeouts)) << serial_.GetLastError();
  platform::CommTimeouts read_back{};
  ASSERT_TRUE(serial_.GetCommTimeouts(port, read_back)) << serial_.GetLastError();
  EXPECT_EQ(read_back.ReadIntervalTimeout, timeouts.ReadIntervalTimeout);
  EXPECT_EQ(read_back.ReadTotalTimeoutMultiplier, timeouts.ReadTotalTimeoutMultiplier);
  EXPECT_EQ(read_back.ReadTotalTimeoutConstant, timeouts.ReadTotalTimeoutConstant);
  EXPECT_EQ(read_back.WriteTotalTimeoutMultiplier, timeouts.WriteTotalTimeoutMultiplier);
  EXPECT_EQ(read_back.WriteTotalTimeoutConstant, timeouts.WriteTotalTimeoutConstant);
  EXPECT_TRUE(serial_.CloseHandle(port)) << serial_.GetLastError();
}

// Nothing comes: the read gives up after its time-outs, 100 ms for the byte
// plus 1000 ms, and the link reports no reply.
TEST_F(LinkOverWineTest, AnUnansweredReadEndsWithTheTimeouts) {
  ASSERT_EQ(link_.Open(), kLinkOk);
  const std::uint32_t start = clock_.GetTickCount();
  std::int32_t value = 0;
  EXPECT_EQ(link_.ReadByte(value), kLinkNoReply);
  const std::uint32_t elapsed = clock_.GetTickCount() - start;
  EXPECT_GE(elapsed, 1050u);
  EXPECT_LT(elapsed, 3000u);
  EXPECT_EQ(link_.Close(), kLinkOk);
}

// Another program holds the device's terminal (the fixture's --hold): the
// link reports the system's error at once and keeps nothing open.
TEST_F(LinkOverWineTest, HeldPortIsRefused) {
  const std::uint32_t start = clock_.GetTickCount();
  EXPECT_NE(link_.Open(), kLinkOk);
  EXPECT_FALSE(link_.IsOpen());
  EXPECT_NE(link_.Connect(1), kLinkOk);
  EXPECT_FALSE(link_.IsOpen());
  EXPECT_LT(clock_.GetTickCount() - start, 3000u);
}

}  // namespace
