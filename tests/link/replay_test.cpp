// A run traced (--trace), then played again by a device in replay: the link
// meets the same bytes at the same times and ends the same way, a failure
// as a success.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "link/Com_p04.h"
#include "link/serial_trace.h"
#include "platform/virtual_clock.h"
#include "simulator/replay.h"
#include "simulator/simulated_serial.h"

namespace {

constexpr int kCom = 4;

// Three program words at 115200, the way a fast update sends them; the
// results of each step, from the connection on.
std::vector<std::int32_t> ThreeWords(CP04& link) {
  link.SetPort(kCom);
  link.SetCommandWrites(CommandWrites::Whole);
  std::vector<std::int32_t> results{link.Connect(1), link.Unlock(), link.StartProgramming(),
                                    link.ChangeLineRate(115200, 1)};
  for (std::uint32_t word = 48; word < 51 && results.back() == kLinkOk; ++word)
    results.push_back(link.WriteProgramWord(word, word));
  return results;
}

TEST(ReplayTest, ATracedRunPlayedAgainEndsTheSameWay) {
  const struct {
    const char* label;
    sim::Faults faults;
    std::uint32_t latency_ms;
    std::int32_t last;
  } cases[] = {
      {"healthy, 4 ms adapter", {}, 4, kLinkOk},
      {"stray during word 2, word 2 lost",
       {.stray_after_program_word = 1,
        .dropped_program_word = 2,
        .stray_during_next_command = true},
       0,
       kLinkReplyTooSoon},
      {"word 2 lost", {.dropped_program_word = 2}, 1, kLinkNoReply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::ostringstream recorded;
    std::vector<std::int32_t> first;
    {
      platform::VirtualClock clock{5000};
      sim::SimulatedSerial serial{clock};
      serial.AddDevice(kCom).faults() = c.faults;
      serial.SetAdapterLatency(kCom, c.latency_ms);
      SerialTrace trace{serial, clock, recorded};
      CP04 link{trace, clock};
      trace.Follow(link);
      first = ThreeWords(link);
    }
    EXPECT_EQ(first.back(), c.last);

    std::istringstream in(recorded.str());
    sim::ReplayScript script = sim::ReadTrace(in);
    ASSERT_EQ(script.error, "");
    platform::VirtualClock clock{900};
    sim::SimulatedSerial serial{clock};
    serial.AddDevice(kCom).Replay(std::move(script.bytes));
    CP04 link{serial, clock};
    EXPECT_EQ(ThreeWords(link), first);
  }
}

// The first version of the trace, whole milliseconds and no version line,
// is read too; what is not a trace is refused with its line.
TEST(ReplayTest, ReadsTheFirstVersionAndRefusesWhatIsNotATrace) {
  std::istringstream first_version("-> 80 1000 Connect\n<- 81 1004 Connect\n");
  const sim::ReplayScript script = sim::ReadTrace(first_version);
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.bytes.size(), 1u);
  EXPECT_EQ(script.bytes[0].byte, 0x81);
  EXPECT_EQ(script.bytes[0].host_byte, 1u);
  EXPECT_EQ(script.bytes[0].after_us, 4000u - 1146u);  // from when the 80 reached the device
  // The program's own notes after the version line are no bytes.
  std::istringstream noted("# kst90 trace 2\n# the program, its options\n-> 80 1.000 Connect\n");
  EXPECT_EQ(sim::ReadTrace(noted).error, "");
  std::istringstream wrong("# kst90 trace 2\n-> 80 1.000 Connect\n<- XY 2.000 Connect\n");
  EXPECT_EQ(sim::ReadTrace(wrong).error, "line 3: not a trace line: <- XY 2.000 Connect");
}

}  // namespace
