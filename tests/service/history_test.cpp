// The update history's file: lines that survive any text in a field, the
// local time with its offset, and the table --history prints.
#include "service/update_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "testkit/fake_system_services.h"

namespace {

TEST(HistoryTest, FieldsComeBackAsWritten) {
  Receipt receipt;
  for (const ReceiptColumnName& name : kReceiptColumns) receipt[name.column] = name.key;
  receipt[ReceiptColumn::Outcome] = "transmission failure: WriteProgramWord, row 123: \"x\"";
  receipt[ReceiptColumn::PortAdvice] = "add yourself to the group \"dialout\", then log in again";
  const std::string line = HistoryLine(receipt);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  std::vector<std::string> expected;
  for (const ReceiptColumnName& name : kReceiptColumns) expected.push_back(receipt[name.column]);
  EXPECT_EQ(HistoryFields(line.substr(0, line.size() - 1)), expected);
  // The head names the same columns, the history's first ones as they always were.
  EXPECT_EQ(HistoryFields(HistoryHead().substr(0, HistoryHead().size() - 1)).size(),
            expected.size());
  EXPECT_TRUE(
      HistoryHead().starts_with("Date and time,Port,Serial number,Variant,Version,Image,"
                                "Outcome,Seconds,Reinstall,Line rate,Port advice,"));
}

// UTC, whatever the machine's zone: the receipts' start and end.
TEST(HistoryTest, UtcTimesAreCivilDates) {
  EXPECT_EQ(UtcTimestamp(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(UtcTimestamp(951782400), "2000-02-29T00:00:00Z");  // a leap day of a century
  EXPECT_EQ(UtcTimestamp(1796997909), "2026-12-11T14:05:09Z");
}

TEST(HistoryTest, LocalTimeCarriesItsOffset) {
  const std::string text = LocalTimestamp(1796997909);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << text;
}

// Lines of an older file (no head line, eight columns) and of today's read
// alike; what the file holds is printed without its control bytes.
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
  system.files[path] = HistoryHead();
  out.str("");
  EXPECT_EQ(PrintHistory(system, out, errors), 0);
  EXPECT_EQ(out.str(), "No update recorded in " + path + ".\n");

  system.files[path] =
      "2026-12-12T14:05:09+01:00,COM4,412345678,1,3.4,A,updated,41.5\n" + HistoryHead() +
      "2026-12-12T14:07:00+01:00,COM33,,,,,power-on time-out,30.1,,\r\n"
      "2026-12-12T14:09:00+01:00,COM4,0412345678,1,3.5,A,\"updated\x1b]0;x\x07\",41.5,reinstall,"
      "115200";
  out.str("");
  EXPECT_EQ(PrintHistory(system, out, errors), 0);
  EXPECT_EQ(out.str(),
            "Date and time              Port   Serial number  Variant  Version  Image  "
            "Outcome              Seconds  Reinstall  Line rate  Port advice\n"
            "2026-12-12T14:05:09+01:00  COM4   412345678      1        3.4      A      "
            "updated              41.5\n"
            "2026-12-12T14:07:00+01:00  COM33                                          "
            "power-on time-out    30.1\n"
            "2026-12-12T14:09:00+01:00  COM4   0412345678     1        3.5      A      "
            "updated\\x1B]0;x\\x07  41.5     reinstall  115200\n");
}

// Something in the file's place that cannot be read is an error, not an
// empty history.
TEST(HistoryTest, UnreadableHistoryIsAnError) {
  for (const bool folder : {false, true}) {
    kst_test::FakeSystemServices system;
    system.data_directory = "/home/tech/.local/share";
    const std::string path = HistoryPath(system);
    (folder ? system.folders : system.locked).insert(path);
    std::ostringstream out, errors;
    EXPECT_EQ(PrintHistory(system, out, errors), 2) << folder;
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(errors.str().find(path), std::string::npos);
  }
}

}  // namespace
