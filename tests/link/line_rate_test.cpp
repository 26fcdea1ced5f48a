// The switch to a faster line rate and its way back to 9600: whatever part
// of it fails, both sides end at 9600 with the loader answering.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>

#include "tests/link/link_fixture.h"

namespace {

// With the device left at its default setup, the expected bytes are the set-rate command followed
// by exactly one ReadVariant exchange, and the loader stays in programming afterwards.
TEST_F(LinkTest, ChangeLineRateMovesBothSidesAndConfirmsWithTheVariant) {
  ConnectForProgramming();
  ASSERT_EQ(link.ChangeLineRate(115200, 1), kLinkOk);
  EXPECT_EQ(ToDevice(),
            "\x9E"
            "0A\x87\x84\x84");
  EXPECT_EQ(link.GetSettings().BaudRate, 115200u);
  EXPECT_EQ(serial.LineSettings(kDeviceCom).BaudRate, 115200u);
  EXPECT_EQ(device->BaudRate(), 115200u);
  // A program write after the switch shows that the host, adapter and loader all moved to the new
  // rate together.
  EXPECT_EQ(link.WriteProgramWord(48, 0x1234), kLinkOk);
  EXPECT_EQ(device->program()[48], 0x1234);
  EXPECT_EQ(link.GetLoaderState(), kLoaderProgramming);
}

TEST_F(LinkTest, EveryLoaderRateIsReachedAndOthersAreNotAsked) {
  for (const std::int32_t rate :
       {4800, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000}) {
    // Each rate gets a fresh device and a fresh connection so that every switch starts from 9600.
    UseDevice({});
    link.Close();
    Connect();
    EXPECT_TRUE(CP04::IsLoaderRate(rate));
    ASSERT_EQ(link.ChangeLineRate(rate, 1), kLinkOk) << rate;
    EXPECT_EQ(device->BaudRate(), static_cast<std::uint32_t>(rate));
    EXPECT_EQ(serial.LineSettings(kDeviceCom).BaudRate, static_cast<std::uint32_t>(rate));
  }
  // 9600 is a loader rate but already in use, and 12345 and 230400 are not loader rates: each
  // returns kLinkOk without putting any byte on the line.
  for (const std::int32_t rate : {9600, 12345, 230400}) {
    UseDevice({});
    link.Close();
    Connect();
    EXPECT_EQ(CP04::IsLoaderRate(rate), rate == 9600) << rate;
    EXPECT_EQ(link.ChangeLineRate(rate, 1), kLinkOk) << rate;
    EXPECT_EQ(ToDevice(), "") << rate;
  }
}

TEST_F(LinkTest, TheByteAfterTheAcknowledgementDoesNotDecideTheSwitch) {
  const struct {
    const char* label;
    std::function<void(sim::LoaderDevice&)> fault;
  } cases[] = {
      {"another byte than 132", [](auto& d) { d.faults().other_byte_after_rate_ack = true; }},
      {"the byte lost", [](auto& d) { d.faults().lost_reply_byte = d.BytesSent() + 2; }},
  };
  // Both faults hit only the byte after the acknowledgement, so the switch still goes ahead, and
  // the variant read at the new rate confirms it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    UseDevice({.variant = 3});
    link.Close();
    ConnectForProgramming();
    // The fault is armed after connecting so that the wake-up and unlock exchanges run clean;
    // BytesSent()+2 targets the reply byte that follows the acknowledgement.
    c.fault(*device);
    EXPECT_EQ(link.ChangeLineRate(115200, 3), kLinkOk);
    EXPECT_EQ(link.GetSettings().BaudRate, 115200u);
    EXPECT_EQ(device->BaudRate(), 115200u);
    EXPECT_EQ(ToDevice(),
              "\x9E"
              "0A\x87\x84\x84");  // the variant read once, at the new rate
  }
}

TEST_F(LinkTest, AFailedSwitchEndsWithBothSidesAt9600AndTheLoaderAnswering) {
  // As a refusal count this never runs out, so the adapter refuses the rate every time it is
  // asked.
  constexpr std::size_t kAlways = std::numeric_limits<std::size_t>::max();
  const struct {
    const char* label;
    std::function<void(sim::SimulatedSerial&, sim::LoaderDevice&)> fault;
    // False where the adapter fails the rate before the set-rate command could be sent.
    bool loader_asked;
  } cases[] = {
      {"no 132", [](auto&, auto& d) { d.faults().refused_command = sim::kSetBaudRate; }, true},
      {"the 132 lost, another byte after it",
       [](auto&, auto& d) {
         d.faults().lost_reply_byte = d.BytesSent() + 1;
         d.faults().other_byte_after_rate_ack = true;
       },
       true},
      {"silence after the switch", [](auto&, auto& d) { d.faults().keeps_rate_after_ack = true; },
       true},
      {"the loader switched, the host could not",
       [](auto& s, auto&) { s.RefuseRate(kDeviceCom, 115200, 1, 1); }, true},
      {"a rate the adapter refuses",
       [](auto& s, auto&) { s.RefuseRate(kDeviceCom, 115200, 0, kAlways); }, false},
      {"an adapter that keeps 9600 and says nothing",
       [](auto& s, auto&) { s.GiveRateInstead(kDeviceCom, 115200, 9600); }, false},
      {"an adapter 3 % off", [](auto& s, auto&) { s.GiveRateInstead(kDeviceCom, 115200, 111700); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    UseDevice({.variant = 2});
    link.Close();
    ConnectForProgramming();
    c.fault(serial, *device);
    // Every fallback still returns kLinkOk: a failed switch leaves a working link at 9600 rather
    // than an error.
    EXPECT_EQ(link.ChangeLineRate(115200, 2), kLinkOk);
    EXPECT_EQ(link.GetSettings().BaudRate, 9600u);
    EXPECT_EQ(serial.LineSettings(kDeviceCom).BaudRate, 9600u);
    EXPECT_EQ(device->BaudRate(), 9600u);
    EXPECT_EQ(ToDevice().starts_with('\x9E'), c.loader_asked);
    // Faults are cleared so that the write that follows tests only whether the recovered link at
    // 9600 works.
    device->faults() = {};
    EXPECT_EQ(link.WriteProgramWord(48, 0x0102), kLinkOk);
    EXPECT_EQ(device->program()[48], 0x0102);
  }
}

TEST_F(LinkTest, ALoaderLostAtBothRatesFailsTheSwitch) {
  ConnectForProgramming();
  device->faults().silent_after_bytes = device->BytesReceived() + 3;  // hears 158 "0A", then dies
  // kLinkNoReply comes back only when the loader is lost at both the new rate and 9600; the link
  // still records 9600.
  EXPECT_EQ(link.ChangeLineRate(115200, 1), kLinkNoReply);
  EXPECT_EQ(link.GetSettings().BaudRate, 9600u);
}

}  // namespace
