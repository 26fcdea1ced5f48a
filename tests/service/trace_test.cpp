// The byte trace and the names it and the failures use: every byte in the
// simulator's own log, in order, named by the link operation it belongs to.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "link/result_names.h"
#include "link/serial_trace.h"
#include "platform/virtual_clock.h"
#include "simulator/simulated_serial.h"

namespace {

// Splits at newlines with getline, so the newline characters are dropped and a final newline adds
// no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Members are built in declaration order, which the wiring needs: the ports use the clock, the
// device comes from the ports, the trace wraps the ports and writes to out, and the link talks
// through the trace. Following the link lets the trace name the operation each byte belongs to.
struct TracedLink {
  platform::VirtualClock clock{5000};
  sim::SimulatedSerial serial{clock};
  sim::LoaderDevice* device = &serial.AddDevice(4);
  std::ostringstream out;
  SerialTrace trace{serial, clock, out};
  CP04 link{trace, clock};
  TracedLink() {
    link.SetPort(4);
    trace.Follow(link);
  }
};

TEST(TraceTest, EveryByteAsTheSimulatorLogsItWithTimeAndOperation) {
  TracedLink t;
  t.clock.Advance(700);  // the trace counts from its own start
  ASSERT_EQ(t.link.Connect(1), kLinkOk);
  ASSERT_EQ(t.link.Unlock(), kLinkOk);
  ASSERT_EQ(t.link.StartProgramming(), kLinkOk);
  t.link.SetImageRow(7);
  ASSERT_EQ(t.link.WriteProgramWord(100, 0x1234), kLinkOk);
  std::uint32_t serial = 0;
  ASSERT_EQ(t.link.ReadSerialNumber(serial), kLinkOk);
  ASSERT_EQ(t.link.Disconnect(), kLinkOk);

  std::ostringstream simulator_log;
  t.device->PrintLog(simulator_log);
  auto traced = Lines(t.out.str());
  const auto logged = Lines(simulator_log.str());
  // The version line, then the port's rate as the link set it, before any byte.
  ASSERT_GE(traced.size(), 2u);
  EXPECT_EQ(traced[0], "# kst90 trace 2");
  EXPECT_EQ(traced[1].substr(0, 10), "rate 9600 ");
  // Keeps only byte lines, those beginning "-" or "<" like the simulator's "-> 80" and "<- 81",
  // dropping the version and rate lines.
  std::erase_if(traced, [](const std::string& line) {
    return !line.starts_with("-") && !line.starts_with("<");
  });
  // Equal counts pair the n-th traced byte with the n-th logged one, so a byte missing or added on
  // either side fails here.
  ASSERT_EQ(traced.size(), logged.size());
  std::set<std::string> operations;
  double previous_ms = 1700;  // the clock's 700 ms before Connect, then its purge
  for (std::size_t i = 0; i < traced.size(); ++i) {
    // The first five characters must match the log line exactly; after one separator come the time
    // in milliseconds, which must never go backward, and then the operation name.
    ASSERT_EQ(traced[i].substr(0, 5), logged[i]) << i;
    std::istringstream fields(traced[i].substr(6));
    double ms = -1;
    fields >> ms;
    EXPECT_GE(ms, previous_ms) << traced[i];
    previous_ms = ms;
    std::string operation;
    // std::ws skips the spaces after the time, so the name is the whole rest of the line, comma
    // and row included.
    std::getline(fields >> std::ws, operation);
    operations.insert(operation);
  }
  // The set collapses each operation's many bytes to one entry; only the WriteProgramWord entry
  // carries the row.
  EXPECT_EQ(operations,
            (std::set<std::string>{"Connect", "Unlock", "StartProgramming",
                                   "WriteProgramWord, row 7", "ReadSerialNumber", "Disconnect"}));
}

TEST(TraceTest, FailureNamesTheOutermostOperationAndItsRow) {
  TracedLink t;
  ASSERT_EQ(t.link.Connect(1), kLinkOk);
  ASSERT_EQ(t.link.Unlock(), kLinkOk);
  ASSERT_EQ(t.link.StartProgramming(), kLinkOk);
  t.link.SetImageRow(123);
  // Three bytes past what the device has heard so far it goes silent, partway into the word's
  // command, so the write times out.
  t.device->faults().silent_after_bytes = t.device->BytesReceived() + 3;
  ASSERT_EQ(t.link.WriteProgramWord(100, 0x1234), kLinkNoReply);
  // The text joins the operation name, with its row, to the result's description, which ends with
  // the numeric code in parentheses.
  EXPECT_EQ(Describe(t.link.Operation()) + ": " + DescribeResult(t.link.LastResult()),
            "WriteProgramWord, row 123: no reply within the time-outs (100002)");

  // A new session names no row; a read inside a longer operation goes by the longer one.
  t.device->faults().silent_after_bytes.reset();
  t.link.Close();
  ASSERT_EQ(t.link.Connect(1), kLinkOk);
  t.device->faults().silent_after_bytes = t.device->BytesReceived() + 6;
  std::uint32_t serial = 0;
  EXPECT_EQ(t.link.ReadSerialNumber(serial), kLinkNoReply);
  EXPECT_EQ(Describe(t.link.Operation()), "ReadSerialNumber");
}

TEST(ResultNamesTest, EveryCodeTheProgramMeetsHasItsOwnName) {
  const std::int32_t codes[] = {kLinkOk,
                                kLinkNotConnected,
                                kLinkNoReply,
                                kLinkRefused,
                                kLinkNotUnlocked,
                                kLinkAddressOutOfRange,
                                kLinkNotProgramming,
                                kLinkPortNotOpen,
                                kLinkWrongIdentity,
                                kLinkRepliesOutOfStep,
                                kLinkReplyTooSoon,
                                kLinkLineError,
                                kImageWithoutEndRecord,
                                platform::kErrorFileNotFound,
                                platform::kErrorAccessDenied,
                                platform::kErrorInvalidHandle,
                                platform::kErrorNotEnoughMemory,
                                platform::kErrorGenFailure,
                                platform::kErrorSharingViolation,
                                platform::kErrorInvalidParameter,
                                platform::kErrorSemTimeout,
                                platform::kErrorOperationAborted,
                                platform::kErrorIoDevice,
                                platform::kErrorDeviceNotConnected};
  std::set<std::string> names;
  for (const std::int32_t code : codes) {
    // Each name must differ from the one ResultName gives -7, and the set being as large as the
    // array shows no two codes share a name.
    EXPECT_NE(std::string(ResultName(code)), ResultName(-7)) << code;
    names.insert(ResultName(code));
  }
  EXPECT_EQ(names.size(), std::size(codes));
  EXPECT_EQ(DescribeResult(1234), "system error (1234)");
}

}  // namespace
