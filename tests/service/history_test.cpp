// The update history's file: lines that survive any text in a field, the
// local time with its offset, and the table --history prints.
#include "service/update_history.h"

#include "service/history_view.h"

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
  // The attempt's first columns, as the table showed them before the receipt's.
  const HistoryView first_columns{.columns = {"when", "port", "serial", "variant", "version_before",
                                              "image", "words", "seconds", "reinstall", "rate",
                                              "port_advice"}};
  std::ostringstream out, errors;
  EXPECT_EQ(PrintHistory(system, first_columns, out, errors), 0);
  EXPECT_EQ(out.str(), "No update recorded.\n");

  system.data_directory = "/home/tech/.local/share";
  const std::string path = HistoryPath(system);
  // With the platform's own separators.
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_EQ(slashed, "/home/tech/.local/share/kst90/history.csv");
  system.files[path] = HistoryHead();
  out.str("");
  EXPECT_EQ(PrintHistory(system, first_columns, out, errors), 0);
  EXPECT_EQ(out.str(), "No update recorded in " + path + ".\n");

  system.files[path] =
      "2026-12-12T14:05:09+01:00,COM4,412345678,1,3.4,A,updated,41.5\n" + HistoryHead() +
      "2026-12-12T14:07:00+01:00,COM33,,,,,power-on time-out,30.1,,\r\n"
      "2026-12-12T14:09:00+01:00,COM4,0412345678,1,3.5,A,\"updated\x1b]0;x\x07\",41.5,reinstall,"
      "115200";
  out.str("");
  EXPECT_EQ(PrintHistory(system, first_columns, out, errors), 0);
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

// --serial, --since and --failed pick rows, --columns the columns; every
// column by default; too wide for the terminal, a block per attempt; --json
// the rows whole.
TEST(HistoryTest, PicksRowsAndColumnsAndFitsTheWidth) {
  kst_test::FakeSystemServices system;
  system.data_directory = "/data";
  Receipt updated;
  updated[ReceiptColumn::When] = "2026-12-11T09:00:00+01:00";
  updated[ReceiptColumn::Port] = "COM4";
  updated[ReceiptColumn::SerialNumber] = "0412345678";
  updated[ReceiptColumn::Outcome] = "updated";
  updated[ReceiptColumn::VersionAfter] = "3.5 (read back)";
  updated[ReceiptColumn::Status] = "0";
  updated[ReceiptColumn::Holds] = "complete";
  Receipt failed = updated;
  failed[ReceiptColumn::When] = "2026-12-12T10:00:00+01:00";
  failed[ReceiptColumn::Outcome] =
      "transmission failure: WriteProgramWord, row 3: no reply (100002)";
  failed[ReceiptColumn::VersionAfter] = "";
  failed[ReceiptColumn::Status] = "3";
  failed[ReceiptColumn::Holds] = "partial-image";
  Receipt other = updated;
  other[ReceiptColumn::When] = "2026-12-13T11:00:00+01:00";
  other[ReceiptColumn::SerialNumber] = "0412345679";
  system.files[HistoryPath(system)] =
      HistoryHead() + HistoryLine(updated) + HistoryLine(failed) + HistoryLine(other);
  const auto print = [&system](const HistoryView& view) {
    std::ostringstream out, errors;
    EXPECT_EQ(PrintHistory(system, view, out, errors), 0);
    EXPECT_EQ(errors.str(), "");
    return out.str();
  };
  const struct {
    HistoryView view;
    const char* printed;
  } cases[] = {
      {{.columns = {"when", "status"}, .serial = "0412345678"},
       "Date and time              Status\n"
       "2026-12-11T09:00:00+01:00  0\n"
       "2026-12-12T10:00:00+01:00  3\n"},
      {{.columns = {"serial", "version_after"}, .since = "2026-12-12"},
       "Serial number  Version after\n"
       "0412345678\n"
       "0412345679     3.5 (read back)\n"},
      {{.columns = {"status", "words", "holds"}, .failed = true, .width = 30},
       "Status:       3\nOutcome:      transmission failure: WriteProgramWord, row 3: no reply "
       "(100002)\nDevice holds: partial-image\n"},
      {{.serial = "0412345679", .json = true},
       "{\"when\":\"2026-12-13T11:00:00+01:00\",\"port\":\"COM4\",\"serial\":\"0412345679\","
       "\"variant\":null,\"version_before\":null,\"image\":null,\"words\":\"updated\","
       "\"seconds\":null,\"reinstall\":null,\"rate\":null,\"port_advice\":null,"
       "\"version_after\":\"3.5 (read back)\",\"image_sha256\":null,"
       "\"data_bytes_verified\":null,\"adapter_serial\":null,\"program_version\":null,"
       "\"started\":null,\"ended\":null,\"status\":\"0\",\"uuid\":null,\"repeat_of\":null,"
       "\"stamp\":null,\"holds\":\"complete\"}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(print(c.view), c.printed);
  // Every column by default: the receipt's last one is in the head line.
  EXPECT_NE(print({}).find("Stamp  Device holds\n"), std::string::npos);
  EXPECT_EQ(HistoryViewError({.columns = {"port", "colour"}}).substr(0, 30),
            "--columns: no column colour (c");
  EXPECT_EQ(HistoryViewError({.since = "12/12/2026"}), "--since takes a date, YYYY-MM-DD");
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
    EXPECT_EQ(PrintHistory(system, {}, out, errors), 2) << folder;
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(errors.str().find(path), std::string::npos);
  }
}

}  // namespace
