/*
 * Writes and reads the update history as CSV. HistoryHead and HistoryLine build lines from the
 * receipt's columns, with CsvField quoting each field. ForEachHistoryRow reads the file back a
 * chunk at a time, splits it into lines, parses each with HistoryFields and pads every row to the
 * receipt's width. UtcTimestamp and LocalTimestamp compute dates by arithmetic or reentrant calls,
 * so port threads may stamp receipts at once. The path helpers put the history and the receipt
 * queue side by side under the user's data folder.
 */
#include "service/update_history.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/printable_text.h"

namespace {

// The history's head line names the receipt's columns.
constexpr std::array<const char*, kReceiptColumnCount> kHeads = [] {
  // Filled at compile time from kReceiptColumns in the same order, so the head line and every data
  // line line up.
  std::array<const char*, kReceiptColumnCount> heads{};
  for (std::size_t i = 0; i < heads.size(); ++i) heads[i] = kReceiptColumns[i].heading;
  return heads;
}();

// Days from 1970-01-01 to the date, proleptic Gregorian.
long DaysSinceEpoch(const std::tm& date) {
  // The year is counted from March, so January and February belong to the previous year and the
  // leap day falls last. For 1970-01-01 this gives year 1969, day of year 306 and a result of 0.
  const long year = date.tm_year + 1900L - (date.tm_mon < 2 ? 1 : 0);
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long year_of_era = year - era * 400;
  const long month = date.tm_mon + 1;
  const long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + date.tm_mday - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

long SecondsOf(const std::tm& t) {
  return DaysSinceEpoch(t) * 86400 + t.tm_hour * 3600L + t.tm_min * 60L + t.tm_sec;
}

}  // namespace

std::string CsvField(const std::string& text) {
  // For example, a"b becomes "a""b": each embedded quote is doubled and the whole field is wrapped
  // in quotes. Text with no comma, quote or line end comes back unchanged.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string HistoryPath(platform::SystemServices& system) {
  const std::string folder = system.UserDataDirectory();
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / "kst90" / "history.csv").string();
}

std::string ReceiptQueuePath(platform::SystemServices& system) {
  const std::string folder = system.UserDataDirectory();
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / "kst90" / "receipts.queue").string();
}

std::string HistoryHead() {
  std::string line = kHeads[0];
  for (std::size_t i = 1; i < kHeads.size(); ++i) line += std::string(",") + kHeads[i];
  return line + "\n";
}

std::string HistoryLine(const Receipt& receipt) {
  std::string line;
  for (const ReceiptColumnName& name : kReceiptColumns) {
    if (name.column != kReceiptColumns.front().column) line += ',';
    line += CsvField(receipt[name.column]);
  }
  return line + "\n";
}

std::vector<std::string> HistoryFields(const std::string& line) {
  // Starts with one empty field, so an empty line yields one empty field and each comma outside
  // quotes adds one more.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote and commas are kept. Outside quotes, a
      // '\r' is dropped, so CRLF files parse the same as LF files.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

std::string UtcTimestamp(std::time_t moment) {
  // Civil date from days since 1970-01-01, proleptic Gregorian: no shared
  // buffer, so ports' threads may call it at once.
  const long long seconds = static_cast<long long>(moment);
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  // Division truncates toward zero, so before the epoch rest comes out negative. For moment -1:
  // days 0 and rest -1 are corrected to day -1 and 86399 s, that is 1969-12-31T23:59:59Z.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long day_of_era = days - era * 146097;
  // For moment 0: days 719468, era 4, day of era 135080, year of era 369, day of year 306 and
  // month index 10, which give 1970-01-01.
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long month_index = (5 * day_of_year + 2) / 153;
  const long long day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const long long month = month_index < 10 ? month_index + 3 : month_index - 9;
  const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day,
                rest / 3600, rest / 60 % 60, rest % 60);
  return text;
}

std::string LocalTimestamp(std::time_t moment) {
  // The reentrant forms: port threads stamp their receipts at once, and
  // std::localtime's one static buffer would be shared between them.
  std::tm local{};
  std::tm utc{};
#ifdef _WIN32
  localtime_s(&local, &moment);
  gmtime_s(&utc, &moment);
#else
  localtime_r(&moment, &local);
  gmtime_r(&moment, &utc);
#endif
  // Both broken-down times are read as if they were UTC seconds, and their difference is the
  // offset. For example, local 14:05 against UTC 13:05 gives +60 minutes, printed "+01:00"; an
  // offset of -330 prints "-05:30".
  const long offset_minutes = (SecondsOf(local) - SecondsOf(utc)) / 60;
  const long magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset_minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

bool ForEachHistoryRow(platform::SystemServices& system, const std::string& path,
                       const std::function<void(std::vector<std::string>)>& take) {
  std::unique_ptr<platform::ReadStream> stream;
  try {
    stream = system.OpenRead(path);
  } catch (const platform::FileOpenError&) {
    // Only a failure to open returns false; errors thrown by Read are not caught here.
    return false;
  }
  // Head lines of this program's and of earlier ones, which had fewer columns.
  const std::string head = std::string(kHeads[0]) + "," + kHeads[1] + ",";
  const auto take_line = [&](const std::string& line) {
    // Blank lines, a lone '\r' and any head line are skipped.
    if (line.empty() || line == "\r" || line.starts_with(head)) return;
    auto row = HistoryFields(line);
    // Rows from older files with fewer columns are padded with empty fields, and longer rows are
    // cut, to the receipt's width.
    row.resize(kHeads.size());
    for (auto& field : row) field = PrintableText(field);
    take(std::move(row));
  };
  std::string line;
  char chunk[4096];
  while (const std::uint32_t count = stream->Read(chunk, sizeof chunk)) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (chunk[i] != '\n') {
        line += chunk[i];
        continue;
      }
      take_line(line);
      line.clear();
    }
  }
  // A last line with no line end is still taken; an empty remainder is skipped by take_line.
  take_line(line);
  return true;
}
