// A byte the loader sends unasked, and a few words later a program word lost
// whole: taken by position alone, the stray stands in for the reply of the
// word after it, the lost word's missing reply is never missed, and the
// stamp goes over an image with a hole in it. Swept over the stray's timing
// (0 to 3 byte times after a reply, or during the next command), the lost
// word (1 to 40 words later) and the adapter's latency, at 9600 and at a
// fast rate, on the simulated line that keeps the wire's pace. Without
// adapter latency no run may end stamped over an incomplete image; at any
// latency a healthy device is never refused. What the rule catches with
// latency is counted and printed, not asserted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testkit/engine_run.h"
#include "testkit/update_fixture.h"

namespace {

using kst_test::EngineRun;

// Image A's program word 300 falls inside a row, with words of the same
// row after it, where the commands go back to back.
constexpr std::size_t kStrayWord = 300;
constexpr std::uint32_t kLatenciesMs[] = {0, 1, 4, 16};

struct Rate {
  const char* label;
  std::int32_t programming_rate;  // 0: the documented 9600, a row a tick
  std::uint32_t line_rate;
};
constexpr Rate kRates[] = {{"9600", 0, 9600}, {"115200", 115200, 115200}};

// The stray's timing: a delay in byte times after the word's reply, or,
// for -1, while the next command comes in.
constexpr int kDuringNextCommand = -1;
constexpr int kStrayTimings[] = {0, 1, 2, 3, kDuringNextCommand};

UpdateOptions OptionsFor(const Rate& rate) {
  return {.programming_rate = rate.programming_rate, .whole_commands = rate.programming_rate != 0};
}

const sim::DeviceConfig kOlderDevice{.version_major = 2, .version_minor = 4};

struct RunResult {
  Outcome outcome;
  bool stamped;   // the device reads 3.5 afterwards
  bool complete;  // both memories hold the image as written whole
};

RunResult Update(const Rate& rate, std::uint32_t latency_ms, const sim::Faults& faults) {
  EngineRun run(OptionsFor(rate), {}, kOlderDevice);
  const auto expected = kst_test::ExpectedAfterUpdate("firmware_a.hex", run.device);
  run.serial.SetAdapterLatency(EngineRun::kAdapterCom, latency_ms);
  run.device.faults() = faults;
  run.Drive();
  EXPECT_EQ(run.heard.endings.size(), 1u);
  const auto& data = run.device.data();
  return {run.heard.endings.empty() ? Outcome::CutShort : run.heard.endings.back(),
          data[sim::kVersionMajorAddress] == kInstalledMajor &&
              data[sim::kVersionMinorAddress] == kInstalledMinor,
          run.device.program() == expected.program && data == expected.data};
}

TEST(ReplyTimingSweepTest, AHealthyDeviceIsUpdatedAtEveryAdapterLatency) {
  for (const Rate& rate : kRates) {
    for (const std::uint32_t latency : kLatenciesMs) {
      SCOPED_TRACE(std::string(rate.label) + " baud, adapter " + std::to_string(latency) + " ms");
      const RunResult result = Update(rate, latency, {});
      EXPECT_EQ(result.outcome, Outcome::Updated);
      EXPECT_TRUE(result.stamped && result.complete);
    }
  }
}

TEST(ReplyTimingSweepTest, NoStrayAndLostWordEndsStampedOverAnIncompleteImage) {
  for (const Rate& rate : kRates) {
    for (const std::uint32_t latency : kLatenciesMs) {
      int runs = 0;
      int stamped_incomplete = 0;
      for (const int timing : kStrayTimings) {
        const std::uint64_t byte_us = (11'000'000u + rate.line_rate - 1) / rate.line_rate;
        for (std::size_t later = 1; later <= 40; ++later) {
          const sim::Faults faults{
              .stray_after_program_word = kStrayWord,
              .dropped_program_word = kStrayWord + later,
              .stray_delay_us =
                  timing == kDuringNextCommand
                      ? 0u
                      : static_cast<std::uint32_t>(static_cast<std::uint64_t>(timing) * byte_us),
              .stray_during_next_command = timing == kDuringNextCommand};
          const RunResult result = Update(rate, latency, faults);
          ++runs;
          // A lost word is never stored: stamped means stamped over a hole.
          if (result.stamped || result.outcome == Outcome::Updated) ++stamped_incomplete;
          if (latency == 0) {
            SCOPED_TRACE(std::string(rate.label) + " baud, stray timing " + std::to_string(timing) +
                         ", word " + std::to_string(kStrayWord + later) + " lost");
            EXPECT_EQ(result.outcome, Outcome::LinkFailure);
            EXPECT_FALSE(result.stamped);
          }
        }
      }
      std::printf("%s baud, adapter %2u ms: %d of %d runs caught\n", rate.label, latency,
                  runs - stamped_incomplete, runs);
    }
  }
}

}  // namespace
