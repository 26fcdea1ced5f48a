// The update history and the failure line on whole terminal runs, in
// virtual time: one line per attempt with what the check had read, the
// failing operation named once after its box, and an update that goes on
// when its history cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "service/receipt_columns.h"
#include "service/update_history.h"
#include "testkit/terminal_run.h"
#include "update/outcome_table.h"

namespace {

using kst_test::Count;
using kst_test::TerminalRun;

constexpr const char* kDataFolder = "/home/tech/.local/share";

// The history's lines after its head line, which must come first.
std::vector<std::vector<std::string>> HistoryRows(TerminalRun& run) {
  std::vector<std::vector<std::string>> rows;
  const std::string& file = run.system.files[HistoryPath(run.system)];
  EXPECT_EQ(file.rfind(HistoryHead(), 0), 0U) << file;
  std::istringstream lines(file.substr(std::min(file.size(), HistoryHead().size())));
  for (std::string line; std::getline(lines, line);) rows.push_back(HistoryFields(line));
  return rows;
}

struct HistoryCase {
  const char* label;
  sim::DeviceConfig config;
  sim::Faults faults;
  std::vector<std::string> read;  // serial number, variant, version before, image
  std::string outcome;            // the start of the outcome column
  std::string failure_line;       // the start of the line after the box; "" for none
};

class HistoryRunTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryRunTest, EachAttemptLeavesOneLineWithWhatWasRead) {
  const HistoryCase& c = GetParam();
  TerminalRun run;
  run.system.data_directory = kDataFolder;
  run.history = true;
  run.AddDevice(c.config).faults() = c.faults;
  run.update.port = 4;
  run.options.yes_no_answer = forms::ModalResult::No;
  run.language = 1;  // English: the failure line reads as the history has it
  const int status = run.Run("");

  const auto rows = HistoryRows(run);
  ASSERT_EQ(rows.size(), 1U) << run.system.files[HistoryPath(run.system)];
  const auto& row = rows[0];
  ASSERT_EQ(row.size(), kReceiptColumnCount);
  EXPECT_EQ(row[0], LocalTimestamp(1796997909));
  EXPECT_EQ(row[1], "COM4");
  EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.begin() + 6), c.read);
  EXPECT_EQ(row[6].rfind(c.outcome, 0), 0U) << row[6];
  EXPECT_GT(std::stod(row[7]), 2.0);
  EXPECT_EQ(row[8], "");
  // The line rate, once the device has answered.
  EXPECT_EQ(row[9], c.faults.silent ? "" : "9600");
  EXPECT_EQ(row[10], "");  // the system had nothing to say of the port
  // The receipt: the version stamped (written: no --verify), the image's
  // digest beside its name, the program, the times in UTC and the status.
  EXPECT_EQ(row[11], std::string(c.outcome) == "updated" ? "3.5 (written)" : "");
  EXPECT_EQ(row[12].size(), row[5].empty() ? 0U : 64U) << row[12];
  EXPECT_EQ(row[13], "0");
  EXPECT_FALSE(row[15].empty());
  for (const std::size_t utc : {16U, 17U}) {
    EXPECT_TRUE(std::regex_match(row[utc], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << row[utc];
  }
  EXPECT_EQ(row[18], std::to_string(status));
  // How far the stamp went, and what the device holds after.
  const bool updated = std::string(c.outcome) == "updated";
  EXPECT_EQ(row[static_cast<std::size_t>(ReceiptColumn::Stamp)],
            updated ? "acknowledged" : "not-sent");
  EXPECT_EQ(row[static_cast<std::size_t>(ReceiptColumn::Holds)],
            updated ? "complete"
            : std::string(c.outcome).starts_with("transmission failure: WriteProgramWord")
                ? "partial-image"
                : "untouched");

  // Last, what the device holds and what to run next.
  const std::string errors = run.errors.str();
  EXPECT_EQ(Count(errors, "now holds: "), 1) << errors;
  EXPECT_EQ(Count(errors, "\nNext: "), 1) << errors;
  if (c.failure_line.empty()) {
    EXPECT_EQ(Count(errors, "\n"), 2) << errors;
  } else {
    EXPECT_EQ(errors.rfind(c.failure_line, 0), 0U) << errors;
    EXPECT_EQ(Count(errors, "\n"), 3) << errors;
    EXPECT_EQ("transmission failure: " + errors.substr(0, errors.find('\n')), row[6]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HistoryRunTest,
    ::testing::Values(
        HistoryCase{"Updated", {}, {}, {"0412345678", "1", "3.4", "A"}, "updated", ""},
        HistoryCase{"ImageB", {.variant = 4}, {}, {"0412345678", "4", "3.4", "B"}, "updated", ""},
        HistoryCase{"AlreadyUpdated",
                    {.version_minor = 5},
                    {},
                    {"0412345678", "1", "3.5", "A"},
                    "refused: already updated",
                    ""},
        HistoryCase{"WrongVariant",
                    {.variant = 5},
                    {},
                    {"", "5", "", ""},
                    "refused: wrong hardware variant",
                    ""},
        HistoryCase{"SwitchedOff",
                    {},
                    sim::Faults{.silent = true},
                    {"", "", "", ""},
                    "power-on time-out",
                    ""},
        HistoryCase{"WordRefused",
                    {},
                    sim::Faults{.refused_program_word = 5},
                    {"0412345678", "1", "3.4", "A"},
                    "transmission failure: WriteProgramWord, row ",
                    "WriteProgramWord, row "},
        HistoryCase{"SilentInTheCheck",
                    {},
                    sim::Faults{.silent_after_bytes = 30},
                    {"0412345678", "1", "", "A"},
                    "transmission failure: ReadVersion: no reply within the time-outs (100002)",
                    "ReadVersion: no reply within the time-outs (100002)"}),
    [](const ::testing::TestParamInfo<HistoryCase>& tested) { return tested.param.label; });

// --reinstall and the rate that programmed the device are in the line; with
// recording turned off there is no line at all.
TEST(HistoryRunTest, ReinstallAndTheRateUsedAreRecordedUnlessRecordingIsOff) {
  for (const bool recording : {true, false}) {
    TerminalRun run;
    run.system.data_directory = kDataFolder;
    run.history = true;
    run.recording = recording;
    run.update.reinstall = true;
    run.update.programming_rate = 115200;
    run.AddDevice({.version_minor = 5});
    run.update.port = 4;
    run.options.yes_no_answer = forms::ModalResult::No;
    EXPECT_EQ(run.Run(""), kExitUpdated) << run.Output();
    if (!recording) {
      EXPECT_EQ(run.system.files.count(HistoryPath(run.system)), 0U);
      continue;
    }
    const auto rows = HistoryRows(run);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0][6], "updated");
    EXPECT_EQ(rows[0][8], "reinstall");
    EXPECT_EQ(rows[0][9], "115200");
  }
}

// A failure answered Yes, then Connection again: two attempts, two lines;
// without a writable history (or with one another program holds locked)
// the update still succeeds and says so once.
TEST(HistoryRunTest, SecondAttemptAddsALineAndAnUnwritableHistoryIsReportedOnce) {
  enum class History { Writable, Unwritable, Locked };
  for (const History history : {History::Writable, History::Unwritable, History::Locked}) {
    const bool writable = history == History::Writable;
    TerminalRun run;
    run.system.data_directory = kDataFolder;
    run.system.appends_fail = history == History::Unwritable;
    run.system.appends_locked = history == History::Locked;
    run.history = true;
    run.AddDevice().faults() = sim::Faults{.refused_program_word = 5};
    run.update.port = 4;
    run.options.yes_no_answer = forms::ModalResult::Yes;
    EXPECT_EQ(run.Run("Connexion\nNon\n"), kExitUpdated) << run.Output();
    const std::string errors = run.errors.str();
    EXPECT_EQ(Count(errors, "(100003)\n"), 1) << errors;
    if (writable) {
      const auto rows = HistoryRows(run);
      ASSERT_EQ(rows.size(), 2U);
      EXPECT_EQ(rows[0][6].rfind("transmission failure", 0), 0U);
      EXPECT_EQ(rows[1][6], "updated");
    } else if (history == History::Unwritable) {
      EXPECT_EQ(Count(errors, "The update history could not be written to "), 1) << errors;
    } else {
      EXPECT_EQ(Count(errors,
                      "The update history is locked by another program; this attempt "
                      "was not recorded.\n"),
                1)
          << errors;
      EXPECT_EQ(Count(errors, "could not be written"), 0) << errors;
    }
  }
}

// A port that cannot be opened ends the wait at once in the terminal, its
// cause and the system's advice said before the box that can only guess.
TEST(HistoryRunTest, PortThatWillNotOpenIsNamedAtOnce) {
  const struct {
    const char* label;
    bool held;  // else COM4 is listed but has no device behind it
    const char* line;
    std::uint32_t error;
    const char* next;
  } cases[] = {{"held", true, "Connect: access denied: the port is in use or not permitted (5)\n",
                5, "Next: free the port (see above), then Kst90VIIMj3_5Daz --port COM4\n"},
               {"gone", false, "Connect: no such serial port (2)\n", 2,
                "Next: plug the adapter in (see above), then Kst90VIIMj3_5Daz --port COM4\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TerminalRun run;
    run.language = 1;  // English, the history's language: the advice is asked once
    run.system.data_directory = kDataFolder;
    run.system.port_advice = "the system's advice\nand how to mend it";
    run.history = true;
    if (c.held) {
      run.AddDevice();
      ASSERT_NE(run.serial.CreateFileA("\\\\.\\COM4"), platform::kInvalidHandle);
    }
    run.update.port = 4;
    const std::uint32_t start = run.clock.Now();
    EXPECT_EQ(run.Run(""), kExitPowerOnTimeout) << run.Output();
    EXPECT_EQ(run.errors.str(), std::string(c.line) +
                                    "the system's advice\nand how to mend it\n"
                                    "The Satellite de la KST90 SII now holds: nothing changed.\n" +
                                    c.next);
    EXPECT_EQ(run.system.advised_errors, std::vector<std::uint32_t>{c.error});
    // One tick of the wait, not twenty.
    EXPECT_LT(run.clock.Now() - start, 10000u) << run.Output();
    const auto rows = HistoryRows(run);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0][6], "power-on time-out: " + std::string(c.line, std::strlen(c.line) - 1));
    EXPECT_EQ(rows[0][10], "the system's advice; and how to mend it");
  }
}

}  // namespace
