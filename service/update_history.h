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
// had not read yet is left empty. Then the receipt's further columns, all of
// them as service/receipt_columns.h defines them.
// Files written before the later columns and the head line read the same.

#include <cstddef>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system_services.h"
#include "service/receipt_columns.h"

// The history file's path; empty when the user has no data folder.
std::string HistoryPath(platform::SystemServices& system);
// The receipt queue's (service/receipt_queue.h), beside the history; empty
// when the user has no data folder.
std::string ReceiptQueuePath(platform::SystemServices& system);

// The file's head line, with its line end.
std::string HistoryHead();
// The receipt as one CSV line with its line end; fields quoted where needed.
std::string HistoryLine(const Receipt& receipt);
// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text);
// The fields of one CSV line.
std::vector<std::string> HistoryFields(const std::string& line);

// "2026-12-12T13:05:09Z": the moment in UTC.
std::string UtcTimestamp(std::time_t moment);

// "2026-12-12T14:05:09+01:00": the moment in local time, with its offset.
std::string LocalTimestamp(std::time_t moment);

// Calls take with each row of the file at path, the head line left out,
// every row as long as the receipt (kReceiptColumnCount) and its bytes
// printable, reading a chunk at a time; false when the file cannot be opened.
bool ForEachHistoryRow(platform::SystemServices& system, const std::string& path,
                       const std::function<void(std::vector<std::string>)>& take);
