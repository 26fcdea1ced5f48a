/*
 * Holds the auditor's fixed queries and runs them one after another on a PqSession, printing each
 * answer as a text table with aligned columns. Every query takes the same two parameters, built
 * once from the filter: an empty field becomes SQL NULL, which the shared WHERE condition reads as
 * no restriction. PrintAudit stops at the first query that fails and reports it on the error
 * stream.
 */
#include "receipts/receipt_audit.h"

#include <algorithm>
#include <optional>

namespace receipts {
namespace {

// An attempt that left the device updated: its exit status is 0.
#define KST_PASSED "exit_status = 0"
// Each test first checks for NULL, so either filter can be absent; the casts give the server each
// parameter's type, since Run sends none. With since empty and serial S, every attempt of S
// matches.
#define KST_CHOSEN \
  "($1::date IS NULL OR started >= $1::date) AND ($2::text IS NULL OR serial_number = $2)"

void PrintTable(const AuditQuestion& question, const ServerAnswer& answer, std::ostream& out) {
  // Each column is as wide as its header or its widest cell, whichever is longer; a NULL cell
  // counts as empty.
  std::vector<std::size_t> widths;
  for (const char* column : question.columns) widths.push_back(std::string(column).size());
  for (const auto& row : answer.rows) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], row[i].value_or("").size());
    }
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      text += cells[i];
      // Pads every cell but the last to its column's width plus two spaces; for a width of 6, a
      // cell "ab" is followed by 6 - 2 + 2 = 6 spaces.
      if (i + 1 < cells.size()) text += std::string(widths[i] - cells[i].size() + 2, ' ');
    }
    out << text << '\n';
  };
  out << question.title << '\n';
  line({question.columns.begin(), question.columns.end()});
  for (const auto& row : answer.rows) {
    std::vector<std::string> cells;
    for (const auto& cell : row) cells.push_back(cell.value_or(""));
    line(cells);
  }
  // An empty answer still prints its title and header, followed by "(none)".
  if (answer.rows.empty()) out << "(none)\n";
}

}  // namespace

const std::vector<AuditQuestion>& AuditQuestions() {
  // The macros are joined into each SQL text at compile time, so every query shares the same
  // filter and the same rule for a passed attempt. In the first-pass yield, DISTINCT ON with ORDER
  // BY started, uuid keeps each unit's earliest attempt, with uuid settling ties on started.
  static const std::vector<AuditQuestion> questions{
      {"The unit's attempts",
       "SELECT serial_number, to_char(started AT TIME ZONE 'UTC', "
       "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), station_id, operator, port, outcome, "
       "version_before, version_after\n"
       "FROM receipts WHERE " KST_CHOSEN "\n"
       "ORDER BY serial_number, started, uuid",
       {"serial", "started", "station", "operator", "port", "outcome", "before", "after"}},
      {"Units per station and day",
       "SELECT station_id, to_char(started AT TIME ZONE 'UTC', 'YYYY-MM-DD'),\n"
       "  count(DISTINCT serial_number) FILTER (WHERE " KST_PASSED "), count(*)\n"
       "FROM receipts WHERE " KST_CHOSEN "\n"
       "GROUP BY 1, 2 ORDER BY 1, 2",
       {"station", "day", "units updated", "attempts"}},
      {"First-pass yield",
       "WITH firsts AS (\n"
       "  SELECT DISTINCT ON (serial_number) serial_number, station_id, exit_status\n"
       "  FROM receipts WHERE serial_number IS NOT NULL AND " KST_CHOSEN "\n"
       "  ORDER BY serial_number, started, uuid)\n"
       "SELECT station_id, count(*), count(*) FILTER (WHERE " KST_PASSED "),\n"
       "  round(100.0 * count(*) FILTER (WHERE " KST_PASSED ") / count(*), 1)\n"
       "FROM firsts GROUP BY station_id ORDER BY station_id",
       {"station", "units", "passed first", "yield %"}},
      {"Units updated more than once",
       "SELECT serial_number, count(*), string_agg(DISTINCT station_id, ' '),\n"
       "  to_char(min(started) AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'),\n"
       "  to_char(max(started) AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')\n"
       "FROM receipts WHERE " KST_PASSED " AND serial_number IS NOT NULL AND " KST_CHOSEN "\n"
       "GROUP BY serial_number HAVING count(*) > 1 ORDER BY serial_number",
       {"serial", "updates", "stations", "first", "last"}},
  };
  return questions;
}

#undef KST_PASSED
#undef KST_CHOSEN

int PrintAudit(PqSession& session, const AuditFilter& filter, std::ostream& out,
               std::ostream& errors, std::chrono::milliseconds timeout) {
  // Both parameters go to every query, because each SQL text refers to both $1 and $2.
  const std::vector<std::optional<std::string>> params{
      filter.since.empty() ? std::nullopt : std::optional(filter.since),
      filter.serial.empty() ? std::nullopt : std::optional(filter.serial)};
  const auto& questions = AuditQuestions();
  // The unit's attempts are asked only of one unit.
  const std::size_t first = filter.serial.empty() ? 1 : 0;
  for (std::size_t i = first; i < questions.size(); ++i) {
    const AuditQuestion& question = questions[i];
    const ServerAnswer answer = session.Run(question.sql, params, timeout);
    // Checked before the general failure, so a missing table gets its own advice rather than the
    // server's message.
    if (answer.error == ServerError::NoSchema) {
      errors << "The database has no receipts' tables: create them with --receipts-init\n";
      return 2;
    }
    if (!answer.ok()) {
      errors << "The receipts' server did not answer \"" << question.title
             << "\": " << answer.message << '\n';
      return 2;
    }
    // A blank line goes between tables, never before the first one printed.
    if (i > first) out << '\n';
    PrintTable(question, answer, out);
  }
  return 0;
}

}  // namespace receipts
