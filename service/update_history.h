#pragma once
// The update history: one CSV line per update attempt, appended to
// <user data folder>/kst90/history.csv under a head line; --history prints
// it as a table. Columns: local date and time (ISO 8601 with the offset),
// port, serial number (10 digits, as the screen shows it), variant, version
// before, image, outcome, duration in seconds, then "reinstall" when run
// with --reinstall, the line rate programming ran at (before programming,
// the line's; empty when the device never answered) and, for a power-on
// time-out, what the system tells of the port (the group that may open it,
// the program holding it), its lines joined by "; ". What the device check
// had not read yet is left empty. Then the receipt's columns (HistoryEntry).
// Files written before the later columns and the head line read the same.

#include <cstddef>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system_services.h"

struct HistoryEntry {
  std::string when;
  std::string port;
  std::string serial_number;
  std::string variant;
  std::string version_before;
  std::string image;
  std::string outcome;
  std::string seconds;
  std::string reinstall;
  std::string rate;
  std::string port_advice;
  // The receipt's: the version the device holds after, "3.5 (read back)"
  // with --verify, "3.5 (written)" otherwise, empty when it was not
  // updated; the image's SHA-256; how many data bytes --verify found as
  // written; the USB adapter's serial number, where the system tells it;
  // this program's version; start and end in UTC (ISO 8601); exit status.
  std::string version_after{};
  std::string image_sha256{};
  std::string data_bytes_verified{};
  std::string adapter_serial{};
  std::string program_version{};
  std::string started_utc{};
  std::string ended_utc{};
  std::string status{};
};

// The history file's path; empty when the user has no data folder.
std::string HistoryPath(platform::SystemServices& system);

// The file's head line, with its line end.
std::string HistoryHead();
// The entry as one CSV line with its line end; fields quoted where needed.
std::string HistoryLine(const HistoryEntry& entry);
// The fields of one CSV line.
std::vector<std::string> HistoryFields(const std::string& line);

// "2026-12-12T13:05:09Z": the moment in UTC.
std::string UtcTimestamp(std::time_t moment);

// "2026-12-12T14:05:09+01:00": the moment in local time, with its offset.
std::string LocalTimestamp(std::time_t moment);

// How many columns a line has, and each one's head as the head line names it.
inline constexpr std::size_t kHistoryColumns = 19;
const char* HistoryColumnHead(std::size_t column);

// Calls take with each row of the file at path, the head line left out,
// every row kHistoryColumns long and its bytes printable, reading a chunk at
// a time; false when the file cannot be opened.
bool ForEachHistoryRow(platform::SystemServices& system, const std::string& path,
                       const std::function<void(std::vector<std::string>)>& take);
