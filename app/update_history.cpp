/*
 * Keeps the update history as a CSV file in the user's data folder and prints it back as a table.
 * HistoryLine turns an entry into one CSV row and HistoryFields splits a row back into its fields,
 * so the two must agree on quoting. LocalTimestamp gives the local time with its UTC offset for an
 * entry's first field. PrintHistory reads the whole file through SystemServices, parses each row
 * and lines the columns up under kHeads.
 */
#include "app/update_history.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

// Column headings, in the order HistoryLine writes the fields; PrintHistory pads or cuts every row
// to this count.
constexpr std::array<const char*, 8> kHeads = {
    "Date and time", "Port", "Serial number", "Variant", "Version", "Image", "Outcome", "Seconds"};

// Quotes only when the text holds a comma, a quote, CR or LF, doubling inner quotes: a"b becomes
// "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Days from 1970-01-01 to the date, proleptic Gregorian.
long DaysSinceEpoch(const std::tm& date) {
  // Counts years from March, so January and February belong to the year before and the leap day
  // ends the year.
  const long year = date.tm_year + 1900L - (date.tm_mon < 2 ? 1 : 0);
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long year_of_era = year - era * 400;
  const long month = date.tm_mon + 1;
  // Day within the year counted from 1 March: month 3 gives 0, and month 1 gives (153*10+2)/5 =
  // 306.
  const long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + date.tm_mday - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 1970-01-01 gives year 1969, era 4, day_of_era 135080, and 4*146097 + 135080 = 719468, so that
  // date is day 0.
  return era * 146097 + day_of_era - 719468;
}

long SecondsOf(const std::tm& t) {
  // The time zone fields of tm are ignored; only the difference of two such values is used.
  return DaysSinceEpoch(t) * 86400 + t.tm_hour * 3600L + t.tm_min * 60L + t.tm_sec;
}

}  // namespace

std::string HistoryPath(platform::SystemServices& system) {
  const std::string folder = system.UserDataDirectory();
  // No data folder: the empty path means there is no history file.
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / "kst90" / "history.csv").string();
}

std::string HistoryLine(const HistoryEntry& entry) {
  std::string line = CsvField(entry.when);
  for (const std::string* field :
       {&entry.port, &entry.serial_number, &entry.variant, &entry.version_before, &entry.image,
        &entry.outcome, &entry.seconds}) {
    line += ',' + CsvField(*field);
  }
  return line + "\n";
}

// Undoes CsvField; a CR outside quotes is dropped, and an empty line still yields one empty field.
std::vector<std::string> HistoryFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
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

std::string LocalTimestamp(std::time_t moment) {
  // Copied at once: both calls share one static buffer.
  const std::tm local = *std::localtime(&moment);
  const std::tm utc = *std::gmtime(&moment);
  // The same moment broken down both ways: local 10:00 against UTC 08:00 gives +120 minutes,
  // printed as +02:00.
  const long offset_minutes = (SecondsOf(local) - SecondsOf(utc)) / 60;
  const long magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset_minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

int PrintHistory(platform::SystemServices& system, std::ostream& out, std::ostream& errors) {
  const std::string path = HistoryPath(system);
  std::string text;
  // A missing file is not an error; it leads to the "No update recorded" line.
  if (!path.empty() && system.FileExists(path)) {
    try {
      const auto stream = system.OpenRead(path);
      char chunk[4096];
      while (const std::uint32_t count = stream->Read(chunk, sizeof chunk))
        text.append(chunk, count);
    } catch (const platform::FileOpenError&) {
      errors << "cannot read the update history " << path << "\n";
      return 2;
    }
  }
  std::vector<std::vector<std::string>> rows;
  rows.emplace_back(kHeads.begin(), kHeads.end());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Blank lines and lone CRs are skipped.
    if (!line.empty() && line != "\r") rows.push_back(HistoryFields(line));
  }
  if (rows.size() == 1) {
    out << "No update recorded" << (path.empty() ? "" : " in " + path) << ".\n";
    return 0;
  }
  std::vector<std::size_t> widths(kHeads.size(), 0);
  for (auto& row : rows) {
    // Short rows are padded and long ones cut, so every row has one width per heading.
    row.resize(kHeads.size());
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Two spaces between columns; the last column is not padded.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    out << line << "\n";
  }
  return 0;
}
