// The update history's file: lines that survive any text in a field, the
// local time with its offset, and the table --history prints.
#include "app/update_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "testkit/fake_system_services.h"

namespace {

TEST(HistoryTest, FieldsComeBackAsWritten) {
  const HistoryEntry entry{.when = "2026-12-12T14:05:09+01:00",
                           .port = "COM4",
                           .serial_number = "412345678",
                           .variant = "",
                           .version_before = "3.4",
                           .image = "A",
                           .outcome = "transmission failure: WriteProgramWord, row 123: \"x\"",
                           .seconds = "41.5"};
  const std::string line = HistoryLine(entry);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(
      HistoryFields(line.substr(0, line.size() - 1)),
      (std::vector<std::string>{entry.when, entry.port, entry.serial_number, entry.variant,
                                entry.version_before, entry.image, entry.outcome, entry.seconds}));
}

TEST(HistoryTest, LocalTimeCarriesItsOffset) {
  const std::string text = LocalTimestamp(1796997909);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << text;
}

TEST(HistoryTest, PrintsATableOrSaysThereIsNone) {
  kst_test::FakeSystemServices system;
  std::ostringstream out, errors;
  EXPECT_EQ(PrintHistory(system, out, errors), 0);
  EXPECT_EQ(out.str(), "No update recorded.\n");

  system.data_directory = "/home/tech/.local/share";
  const std::string path = HistoryPath(system);
  // With the platform's own separators.
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_EQ(slashed, "/home/tech/.local/share/kst90/history.csv");
  system.files[path] =
      "2026-12-12T14:05:09+01:00,COM4,412345678,1,3.4,A,updated,41.5\n"
      "2026-12-12T14:07:00+01:00,COM33,,,,,power-on time-out,30.1\n";
  out.str("");
  EXPECT_EQ(PrintHistory(system, out, errors), 0);
  const std::string heads =
      "Date and time              Port   Serial number  Variant  Version  "
      "Image  Outcome            Seconds\n";
  const std::string first =
      "2026-12-12T14:05:09+01:00  COM4   412345678      1        3.4      "
      "A      updated            41.5\n";
  const std::string second =
      "2026-12-12T14:07:00+01:00  COM33                                  "
      "        power-on time-out  30.1\n";
  EXPECT_EQ(out.str(), heads + first + second);

  system.locked.insert(path);
  EXPECT_EQ(PrintHistory(system, out, errors), 2);
  EXPECT_NE(errors.str().find(path), std::string::npos);
}

}  // namespace
