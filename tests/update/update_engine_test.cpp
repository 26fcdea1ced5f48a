// The update engine alone over the simulated line, stepped as a driver
// steps it: the pace it asks for at each step, the commands that reach the
// device, what the device holds afterwards, and how each plan ends and
// leaves the session.
#include "update/update_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testkit/engine_run.h"
#include "testkit/update_fixture.h"
#include "update/attempt_report.h"
#include "update/pace.h"

namespace {

using kst_test::EngineRun;
using kst_test::kDevicePort;

// The loader's commands as they reached the device: bytes from 128 up and
// the leave (4), but for the host's acknowledgements (132) of what it reads;
// a command's arguments travel as hexadecimal characters.
std::vector<std::uint8_t> Commands(const sim::LoaderDevice& device) {
  std::vector<std::uint8_t> commands;
  for (const std::uint8_t byte : device.BytesInLog(sim::Direction::kToDevice)) {
    if ((byte >= 128 && byte != 132) || byte == 4) commands.push_back(byte);
  }
  return commands;
}

bool EndsWith(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& tail) {
  return bytes.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), bytes.rbegin());
}

std::size_t CountOf(const std::vector<std::uint8_t>& bytes, std::uint8_t byte) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), byte));
}

// Every byte of the device's log with its direction, in order.
std::string Wire(const sim::LoaderDevice& device) {
  std::string wire;
  for (const sim::LogEntry& entry : device.log()) {
    wire += entry.direction == sim::Direction::kToDevice ? '>' : '<';
    wire += static_cast<char>(entry.byte);
  }
  return wire;
}

std::vector<std::uint32_t> Intervals(const std::vector<Pace>& paces) {
  std::vector<std::uint32_t> intervals;
  for (const Pace& pace : paces) {
    if (!pace.ended) intervals.push_back(pace.next_ms);
  }
  return intervals;
}

TEST(UpdateEngineTest, UpdatesAtTheWizardsPaceAndEndsTheSession) {
  EngineRun run;
  const sim::LoaderDevice before = run.device;
  const std::vector<Pace> paces = run.Drive();

  // The power-on tick, four check stages (variant and serial number in one),
  // the start of programming, then a row a tick to the end record.
  std::vector<std::uint32_t> expected{kPowerOnTickMs, kCheckTickMs, kCheckTickMs, kCheckTickMs,
                                      kCheckTickMs};
  expected.insert(expected.end(), static_cast<std::size_t>(run.engine->RowCount()), kRowTickMs);
  EXPECT_EQ(Intervals(paces), expected);
  EXPECT_EQ(run.heard.rows, run.engine->RowCount());
  EXPECT_EQ(run.heard.stages,
            (std::vector<std::int32_t>{check_stage::kIdentity, check_stage::kVariant,
                                       check_stage::kSerialNumber, check_stage::kVersion,
                                       check_stage::kStartProgramming}));

  ASSERT_EQ(run.heard.endings, std::vector<Outcome>{Outcome::Updated});
  const auto memories = kst_test::ExpectedAfterUpdate("firmware_a.hex", before);
  EXPECT_EQ(run.device.program(), memories.program);
  EXPECT_EQ(run.device.data(), memories.data);
  // Unlock and start before the first word; the stamp (minor, then major),
  // the end of programming, then the loader back at 9600 and told to leave.
  const auto commands = Commands(run.device);
  const auto first_word = std::find(commands.begin(), commands.end(), 141);
  ASSERT_NE(first_word, commands.end());
  EXPECT_EQ(std::vector<std::uint8_t>(first_word - 2, first_word),
            (std::vector<std::uint8_t>{131, 144}));
  EXPECT_TRUE(EndsWith(commands, {139, 139, 145, 158, 4}));
  EXPECT_FALSE(run.link.IsOpen());
}

TEST(UpdateEngineTest, AtAFasterRateRowsGoBackToBackInSlices) {
  EngineRun run(UpdateOptions{.programming_rate = 115200});
  const sim::LoaderDevice before = run.device;
  const std::vector<Pace> paces = run.Drive();
  ASSERT_EQ(run.heard.endings, std::vector<Outcome>{Outcome::Updated});

  const std::vector<std::uint32_t> intervals = Intervals(paces);
  // After the check, nothing to wait for: each step a slice of rows.
  ASSERT_GT(intervals.size(), 5u);
  const std::size_t slices = intervals.size() - 5;
  EXPECT_TRUE(std::all_of(intervals.begin() + 5, intervals.end(),
                          [](std::uint32_t ms) { return ms == 0; }));
  // Rows of a few words share a slice.
  EXPECT_LT(slices, static_cast<std::size_t>(run.engine->RowCount()));
  EXPECT_EQ(run.engine->LineRate(), 115200u);
  const auto memories = kst_test::ExpectedAfterUpdate("firmware_a.hex", before);
  EXPECT_EQ(run.device.program(), memories.program);
  EXPECT_EQ(run.device.data(), memories.data);
  // The switch before the first word; back to 9600 before the leave.
  const auto commands = Commands(run.device);
  const auto first_word = std::find(commands.begin(), commands.end(), 141);
  EXPECT_NE(std::find(commands.begin(), first_word, 158), first_word);
  EXPECT_TRUE(EndsWith(commands, {145, 158, 4}));
}

// --info's plan: every reading at once, also past a refusal, nothing written.
TEST(UpdateEngineTest, InspectionReadsEverythingWritesNothingAndLeaves) {
  const struct {
    const char* label;
    sim::DeviceConfig device;
    Outcome outcome;
  } cases[] = {
      {"good", {}, Outcome::Accepted},
      {"already updated", {.version_minor = 5}, Outcome::AlreadyUpdated},
      // The first refusal is the verdict; the readings after it are made all the same.
      {"variant and version", {.variant = 5, .version_major = 1}, Outcome::WrongVariant},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EngineRun run({}, EnginePlan{.scope = EnginePlan::Scope::Inspect}, c.device);
    const sim::LoaderDevice before = run.device;
    EXPECT_EQ(Intervals(run.Drive()), (std::vector<std::uint32_t>{kPowerOnTickMs, 0, 0, 0, 0}));
    EXPECT_EQ(run.heard.endings, std::vector<Outcome>{c.outcome});
    const DeviceReading& reading = run.engine->Ending()->device;
    EXPECT_EQ(reading.serial_number, c.device.serial_number);
    EXPECT_EQ(reading.version_major, c.device.version_major);
    const auto commands = Commands(run.device);
    for (const std::uint8_t write : std::vector<std::uint8_t>{131, 139, 141, 144, 145})
      EXPECT_EQ(CountOf(commands, write), 0u);
    EXPECT_TRUE(EndsWith(commands, {158, 4}));
    EXPECT_EQ(run.device.data(), before.data());
    EXPECT_FALSE(run.link.IsOpen());
  }
}

// Each ending told once, and the session left as its plan says.
TEST(UpdateEngineTest, EndingsLeaveTheSessionAsThePlanSays) {
  {
    SCOPED_TRACE("refused: the loader told to leave at once");
    EngineRun run({}, {}, {.serial_number = 500000000});
    run.Drive();
    EXPECT_EQ(run.heard.endings, std::vector<Outcome>{Outcome::SerialNumber});
    EXPECT_TRUE(EndsWith(Commands(run.device), {158, 4}));
    EXPECT_FALSE(run.link.IsOpen());
  }
  {
    SCOPED_TRACE("no device: twenty power-on ticks, then the port closed");
    EngineRun run;
    run.device.faults().silent = true;
    const std::vector<Pace> paces = run.Drive();
    EXPECT_EQ(Intervals(paces), std::vector<std::uint32_t>(kPowerOnTicks, kPowerOnTickMs));
    EXPECT_EQ(run.heard.power_on_ticks, kPowerOnTicks);
    EXPECT_EQ(run.heard.endings, std::vector<Outcome>{Outcome::PowerOnTimeout});
    EXPECT_FALSE(run.link.IsOpen());
  }
  {
    SCOPED_TRACE("the window's plan: the session stays open for the result screen");
    EngineRun run({}, EnginePlan{.end_session_after_update = false});
    run.Drive();
    EXPECT_EQ(run.heard.endings, std::vector<Outcome>{Outcome::Updated});
    EXPECT_TRUE(EndsWith(Commands(run.device), {145}));
    EXPECT_TRUE(run.link.IsOpen());
    run.engine->EndSession();
    EXPECT_TRUE(EndsWith(Commands(run.device), {145, 158, 4}));
    EXPECT_FALSE(run.link.IsOpen());
  }
  {
    SCOPED_TRACE("the adapter pulled out in programming: the port closed, opened anew once back");
    EngineRun run;
    run.serial.UnplugAfterBytes(EngineRun::kAdapterCom, 3000);
    run.Drive();
    EXPECT_EQ(run.heard.endings, std::vector<Outcome>{Outcome::LinkFailure});
    EXPECT_FALSE(run.link.IsOpen());
    run.serial.PlugIn(EngineRun::kAdapterCom);
    run.Drive();
    EXPECT_EQ(run.heard.endings, (std::vector<Outcome>{Outcome::LinkFailure, Outcome::Updated}));
  }
  {
    SCOPED_TRACE("cut short in programming: the record says so, the driver ends the session");
    EngineRun run;
    run.engine->BeginAttempt(kDevicePort);
    while (run.heard.rows < 10) run.engine->Step();
    run.engine->CutShort();
    run.engine->CutShort();  // no second ending
    EXPECT_EQ(run.heard.endings, std::vector<Outcome>{Outcome::CutShort});
    EXPECT_EQ(run.engine->Ending()->loader_state, kLoaderProgramming);
    EXPECT_TRUE(run.link.IsOpen());
    EXPECT_TRUE(run.engine->Step().ended);
    run.engine->EndSession();
    EXPECT_FALSE(run.link.IsOpen());
    EXPECT_EQ(CountOf(Commands(run.device), 145), 0u);
  }
}

// A station's wait: a wake-up every tick for as long as it takes, so a
// device switched on long after the wizard's 45 s is caught and updated;
// cut short while waiting, the attempt read nothing.
TEST(UpdateEngineTest, AWaitWithoutLimitCatchesADeviceSwitchedOnLate) {
  EngineRun run({}, EnginePlan{.wait_without_limit = true});
  run.device.faults().silent = true;
  std::vector<Pace> paces{run.engine->BeginAttempt(kDevicePort)};
  while (run.heard.power_on_ticks < 3 * kPowerOnTicks) {
    ASSERT_FALSE(paces.back().ended);
    run.clock.Sleep(paces.back().next_ms);
    paces.push_back(run.engine->Step());
  }
  EXPECT_EQ(Intervals(paces), std::vector<std::uint32_t>(paces.size(), kPowerOnTickMs));
  run.device.faults().silent = false;
  while (!paces.back().ended) {
    run.clock.Sleep(paces.back().next_ms);
    paces.push_back(run.engine->Step());
  }
  EXPECT_EQ(run.heard.power_on_ticks, 3 * kPowerOnTicks + 1);
  EXPECT_EQ(run.heard.endings, std::vector<Outcome>{Outcome::Updated});

  EngineRun waiting({}, EnginePlan{.wait_without_limit = true});
  waiting.device.faults().silent = true;
  waiting.engine->BeginAttempt(kDevicePort);
  for (int tick = 0; tick < 2 * kPowerOnTicks; ++tick) {
    waiting.clock.Sleep(kPowerOnTickMs);
    ASSERT_FALSE(waiting.engine->Step().ended);
  }
  waiting.engine->CutShort();
  EXPECT_EQ(waiting.heard.endings, std::vector<Outcome>{Outcome::CutShort});
  EXPECT_FALSE(waiting.engine->Ending()->device.identity.has_value());
  EXPECT_FALSE(LeftPartialImage(*waiting.engine->Ending()));
}

// --verify: every data byte the image wrote read back before the stamp, and
// the stamp read back after it; a byte the device acknowledged but stored
// otherwise ends the attempt without the stamp.
TEST(UpdateEngineTest, VerifyReadsBackWhatWasWrittenBeforeAndAfterTheStamp) {
  const sim::LoaderDevice fresh;
  const auto image = kst_test::ExpectedAfterUpdate("firmware_a.hex", fresh);
  std::size_t written = 0;
  std::optional<std::uint8_t> first_written;
  for (std::size_t address = 0; address < image.data.size(); ++address) {
    if (address == sim::kVersionMajorAddress || address == sim::kVersionMinorAddress) continue;
    if (image.data[address] == fresh.data()[address]) continue;
    ++written;
    if (!first_written) first_written = static_cast<std::uint8_t>(address);
  }
  ASSERT_TRUE(first_written);

  const struct {
    const char* label;
    bool verify;
    std::optional<std::uint8_t> misstored;
    Outcome outcome;
    std::optional<std::int32_t> mismatch_at;
  } cases[] = {
      {"clean", true, std::nullopt, Outcome::Updated, std::nullopt},
      {"a data byte stored otherwise", true, first_written, Outcome::VerifyFailed, *first_written},
      {"the stamp's minor stored otherwise", true, sim::kVersionMinorAddress, Outcome::VerifyFailed,
       sim::kVersionMinorAddress},
      // Without the read-back the same device passes for updated.
      {"not asked for", false, first_written, Outcome::Updated, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EngineRun run(UpdateOptions{.verify = c.verify});
    run.device.faults().misstored_data_address = c.misstored;
    run.Drive();
    ASSERT_EQ(run.heard.endings, std::vector<Outcome>{c.outcome});
    const AttemptEnd& end = *run.engine->Ending();
    const auto commands = Commands(run.device);
    if (c.outcome == Outcome::Updated) {
      ASSERT_TRUE(end.version_after);
      EXPECT_EQ(end.version_after->read, c.verify);
      EXPECT_EQ(end.version_after->major, 3u);
      EXPECT_EQ(end.version_after->minor, 5u);
      EXPECT_EQ(end.data_bytes_verified, c.verify ? static_cast<std::int32_t>(written) : 0);
      // The stamp, its two bytes read back when asked, then the end of programming.
      EXPECT_TRUE(
          EndsWith(commands, c.verify ? std::vector<std::uint8_t>{139, 139, 137, 137, 145, 158, 4}
                                      : std::vector<std::uint8_t>{139, 139, 145, 158, 4}));
      continue;
    }
    ASSERT_TRUE(end.mismatch);
    EXPECT_EQ(end.mismatch->address, *c.mismatch_at);
    EXPECT_EQ(end.mismatch->read, end.mismatch->expected ^ 0xFF);
    EXPECT_EQ(CountOf(commands, 145), 0u);
    // A stamp read back otherwise is told as read, never as the version before.
    const bool at_stamp = *c.mismatch_at == sim::kVersionMinorAddress;
    EXPECT_EQ(end.stamp, at_stamp ? StampState::Partial : StampState::NotSent);
    EXPECT_EQ(end.version_after.has_value(), at_stamp);
    if (at_stamp) {
      EXPECT_EQ(end.version_after->minor, 5u ^ 0xFFu);
    }
  }
}

// Fails the attempt where the stamp stands: before it, in its middle, or
// once it is acknowledged (the end of programming cannot go). The ending
// says how far the stamp went, what the device holds and what to run next.
TEST(UpdateEngineTest, AFailureAroundTheStampSaysHowFarItWent) {
  const struct {
    const char* label;
    std::optional<std::uint8_t> refused_data;
    std::optional<std::uint8_t> stray_after_data;
    StampState stamp;
    DeviceHolds holds;
    bool version_after;
    const char* next;
  } cases[] = {
      {"the stamp's major refused", sim::kVersionMajorAddress, std::nullopt, StampState::Partial,
       DeviceHolds::StampPartial, false, "Kst90VIIMj3_5Daz --port COM4 --reinstall"},
      {"a stray byte after the stamp's last write", std::nullopt, sim::kVersionMajorAddress,
       StampState::Acknowledged, DeviceHolds::Complete, true,
       "Kst90VIIMj3_5Daz --info --port COM4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EngineRun run;
    run.device.faults().refused_data_address = c.refused_data;
    run.device.faults().stray_after_data_address = c.stray_after_data;
    run.Drive();
    const AttemptEnd& end = *run.engine->Ending();
    EXPECT_EQ(end.outcome, Outcome::LinkFailure);
    EXPECT_EQ(end.stamp, c.stamp);
    EXPECT_EQ(HoldsAfter(end), c.holds);
    EXPECT_EQ(end.words_written, end.words_total);
    EXPECT_GT(end.words_total, 0);
    ASSERT_EQ(end.version_after.has_value(), c.version_after);
    if (c.version_after) {
      EXPECT_EQ(end.version_after->major, 3u);
      EXPECT_EQ(end.version_after->minor, 5u);
    }
    EXPECT_EQ(NextCommand(end, EngineRun::kAdapterCom), c.next);
  }
}

// --verify's read-back takes two hexadecimal digits or fails the attempt;
// a reply of other bytes never passes for a value.
TEST(UpdateEngineTest, AReadBackThatIsNotHexadecimalIsATransmissionFailure) {
  struct JunkAtTheEndRecord final : UpdateListener {
    explicit JunkAtTheEndRecord(sim::LoaderDevice& device) : device_(device) {}
    void RowStarting(std::int32_t done, std::int32_t rows) override {
      if (done + 1 == rows) device_.faults().garbage = true;
    }
    sim::LoaderDevice& device_;
  };
  EngineRun run(UpdateOptions{.verify = true});
  JunkAtTheEndRecord junk(run.device);
  run.engine->AddListener(junk);
  run.Drive();
  const AttemptEnd& end = *run.engine->Ending();
  EXPECT_EQ(end.outcome, Outcome::LinkFailure);
  EXPECT_EQ(end.link_result, kLinkNotHexadecimal);
  EXPECT_STREQ(end.operation.name, "ReadDataByte");
  EXPECT_EQ(end.stamp, StampState::NotSent);
  EXPECT_EQ(HoldsAfter(end), DeviceHolds::PartialImage);
  EXPECT_FALSE(end.mismatch);
  EXPECT_EQ(end.words_written, end.words_total);
}

// A command with its arguments in one write, as a faster rate and the
// station ask: the same bytes both ways and in the same order as a write per
// byte, at both rates and through the read-back, in a fraction of the writes
// (a program word is one write instead of nine).
TEST(UpdateEngineTest, WholeCommandsPutTheSameBytesOnTheLineInFewerWrites) {
  for (const std::int32_t rate : {0, 115200}) {
    SCOPED_TRACE(rate);
    EngineRun by_byte(UpdateOptions{.programming_rate = rate, .verify = true});
    EngineRun whole(
        UpdateOptions{.programming_rate = rate, .verify = true, .whole_commands = true});
    by_byte.Drive();
    whole.Drive();
    ASSERT_EQ(whole.heard.endings, std::vector<Outcome>{Outcome::Updated});
    EXPECT_EQ(Wire(whole.device), Wire(by_byte.device));
    const std::size_t bytes_sent = by_byte.device.BytesInLog(sim::Direction::kToDevice).size();
    EXPECT_EQ(by_byte.serial.WriteCallCount(), bytes_sent);
    EXPECT_LT(whole.serial.WriteCallCount() * 5, bytes_sent);
  }
}

}  // namespace
