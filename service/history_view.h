#pragma once
// --history: the update history as a table that fits the terminal, or as
// JSON rows, with the rows and columns asked for.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system_services.h"

struct HistoryView {
  // The columns shown, by key (HistoryColumnKey), in this order; empty: all.
  std::vector<std::string> columns{};
  std::string serial{};  // --serial: only this serial number's attempts
  std::string since{};   // --since YYYY-MM-DD: only attempts from that day on
  bool failed = false;   // --failed: only attempts that did not update the device
  bool json = false;     // a JSON object per row, every column asked for, none cut
  // The terminal's width in columns: a table wider than that is printed as
  // a block of "head: value" lines per attempt; 0 for no limit.
  std::size_t width = 0;
};

// "when", "port", "serial", ...: the receipt's key of the history's column
// (service/receipt_columns.h), for --columns and the JSON keys.
std::string HistoryColumnKey(std::size_t column);
// Every key, joined by ", " (for an error).
std::string HistoryColumnKeys();
// What is wrong with view (an unknown column, a date that is not
// YYYY-MM-DD); empty when nothing is.
std::string HistoryViewError(const HistoryView& view);

// Prints the history as view asks, reading the file as it goes; a missing
// file is an empty history. Returns the exit status: 0, or 2 when it cannot
// be read (something that is not a file is in its place).
int PrintHistory(platform::SystemServices& system, const HistoryView& view, std::ostream& out,
                 std::ostream& errors);
