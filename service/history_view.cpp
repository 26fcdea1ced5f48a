/*
 * Prints the update history, filtered by serial, failure and start date, in one of three forms. It
 * gives an aligned table, or per-attempt blocks when that table is wider than the terminal, or one
 * JSON object per row. PrintHistory reads the file twice through ForEachHistoryRow: the first pass
 * counts wanted rows and measures each shown column, and the second prints them. HistoryViewError
 * belongs before it, since ShownColumns drops unknown keys without a word and Wanted compares
 * --since as text.
 */
#include "service/history_view.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>

#include "platform/printable_text.h"
#include "service/receipt_columns.h"
#include "service/update_history.h"

namespace {

// Columns the filters read.
constexpr auto kWhen = static_cast<std::size_t>(ReceiptColumn::When);
constexpr auto kSerialNumber = static_cast<std::size_t>(ReceiptColumn::SerialNumber);
constexpr auto kOutcome = static_cast<std::size_t>(ReceiptColumn::Outcome);
constexpr auto kStartedUtc = static_cast<std::size_t>(ReceiptColumn::Started);

const char* HistoryColumnHead(std::size_t column) {
  return kReceiptColumns[column].heading;
}

// Gives all columns when none are asked for. Otherwise it keeps the keys' own order, so
// "serial,when" shows serial first; a key given twice shows twice, and an unknown key adds
// nothing.
std::vector<std::size_t> ShownColumns(const HistoryView& view) {
  std::vector<std::size_t> shown;
  for (std::size_t column = 0; column < kReceiptColumnCount; ++column) shown.push_back(column);
  if (view.columns.empty()) return shown;
  shown.clear();
  for (const std::string& key : view.columns) {
    for (std::size_t column = 0; column < kReceiptColumnCount; ++column) {
      if (HistoryColumnKey(column) == key) shown.push_back(column);
    }
  }
  return shown;
}

bool IsDate(const std::string& text) {
  // Checks shape only: "9999-99-99" passes, because only the dash positions and the digits are
  // tested.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U}) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

bool Wanted(const HistoryView& view, const std::vector<std::string>& row) {
  if (!view.serial.empty() && row[kSerialNumber] != view.serial) return false;
  // Any outcome other than the exact text "updated" counts as failed, an empty outcome included.
  if (view.failed && row[kOutcome] == "updated") return false;
  // The local date the attempt was recorded on, else (an older line) its start in UTC.
  if (!view.since.empty()) {
    const std::string& when = row[kWhen].empty() ? row[kStartedUtc] : row[kWhen];
    // YYYY-MM-DD dates sort as text, so comparing the first ten characters compares the dates.
    if (when.substr(0, 10) < view.since) return false;
  }
  return true;
}

}  // namespace

std::string HistoryColumnKey(std::size_t column) {
  return kReceiptColumns[column].key;
}

std::string HistoryColumnKeys() {
  std::string keys;
  for (std::size_t column = 0; column < kReceiptColumnCount; ++column)
    keys += (column == 0 ? "" : ", ") + HistoryColumnKey(column);
  return keys;
}

std::string HistoryViewError(const HistoryView& view) {
  for (const std::string& key : view.columns) {
    bool known = false;
    for (std::size_t column = 0; column < kReceiptColumnCount; ++column)
      known = known || HistoryColumnKey(column) == key;
    // The first unknown key is reported, with every known key listed after it.
    if (!known) return "--columns: no column " + key + " (columns: " + HistoryColumnKeys() + ")";
  }
  if (!view.since.empty() && !IsDate(view.since)) return "--since takes a date, YYYY-MM-DD";
  return {};
}

int PrintHistory(platform::SystemServices& system, const HistoryView& view, std::ostream& out,
                 std::ostream& errors) {
  const std::string path = HistoryPath(system);
  // A missing path or missing file means an empty history, not an error.
  const bool exists = !path.empty() && system.PathExists(path);
  const std::vector<std::size_t> shown = ShownColumns(view);
  // Two passes, the first for the columns' widths, so that a long history is never held whole.
  std::vector<std::size_t> widths(shown.size(), 0);
  // Each width starts at its heading's length, so the heading line fits too.
  for (std::size_t i = 0; i < shown.size(); ++i)
    widths[i] = std::string(HistoryColumnHead(shown[i])).size();
  std::size_t rows = 0;
  const auto measure = [&](const std::vector<std::string>& row) {
    if (!Wanted(view, row)) return;
    ++rows;
    for (std::size_t i = 0; i < shown.size(); ++i)
      widths[i] = std::max(widths[i], row[shown[i]].size());
  };
  const auto unreadable = [&] {
    errors << "cannot read the update history " << PrintableText(path) << "\n";
    return 2;
  };
  // Something at the path that is not a file, or a first pass that fails to read, gives exit
  // status 2.
  if (exists && (!system.FileExists(path) || !ForEachHistoryRow(system, path, measure)))
    return unreadable();
  // With no wanted row, JSON prints nothing at all, and the table prints one sentence that names
  // the file when there is a path.
  if (rows == 0) {
    if (view.json) return 0;
    out << "No update recorded" << (path.empty() ? "" : " in " + PrintableText(path)) << ".\n";
    return 0;
  }
  std::size_t table_width = 0;
  for (const std::size_t width : widths) table_width += width + 2;
  // Each column takes its width plus two spaces, and the last column's two are never printed,
  // hence the minus two. Widths 4 and 6 give 12, a line of 10; with a width of 9 the rows print as
  // blocks.
  const bool blocks = !view.json && view.width != 0 && table_width - 2 > view.width;
  std::size_t head_width = 0;
  // Block heads are padded to the longest shown heading, so the values line up.
  for (const std::size_t column : shown)
    head_width = std::max(head_width, std::string(HistoryColumnHead(column)).size());

  const auto table_line = [&](const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::string& field = row[shown[i]];
      line += field;
      // A line added since the widths were measured may be wider.
      if (i + 1 < shown.size())
        line += std::string(std::max(widths[i], field.size()) - field.size() + 2, ' ');
    }
    // Columns an older file does not have are left blank, not padded.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  };
  bool first = true;
  const auto print = [&](const std::vector<std::string>& row) {
    if (!Wanted(view, row)) return;
    if (view.json) {
      std::string line = "{";
      for (const std::size_t column : shown) {
        if (line.size() > 1) line += ',';
        line += JsonString(HistoryColumnKey(column));
        line += ':';
        // An empty field is JSON null, not an empty string.
        line += row[column].empty() ? std::string("null") : JsonString(row[column]);
      }
      out << line << "}\n";
    } else if (blocks) {
      // Too wide for the terminal: a line per column, the empty ones left out.
      if (!first) out << "\n";
      for (const std::size_t column : shown) {
        if (row[column].empty()) continue;
        const std::string head = HistoryColumnHead(column);
        out << head << ":" << std::string(head_width - head.size() + 1, ' ') << row[column] << "\n";
      }
    } else {
      table_line(row);
    }
    first = false;
  };
  if (!view.json && !blocks) {
    // Headings are built for every column and then picked by the shown indexes, just as a row's
    // fields are.
    std::vector<std::string> heads(kReceiptColumnCount);
    for (std::size_t column = 0; column < kReceiptColumnCount; ++column)
      heads[column] = HistoryColumnHead(column);
    table_line(heads);
  }
  // The file is read again here; a failure at this point also gives 2, after whatever lines were
  // already printed.
  if (!ForEachHistoryRow(system, path, print)) return unreadable();
  return 0;
}
