/*
 * Writes the shift report in three stages: the constructor replaces the file with the header and
 * column headings, Add appends one history line per unit, and Finish appends the totals and writes
 * the .txt summary. Whether the header was written is kept in good_; without it, Add and Finish
 * write nothing and return false. SaveUnrecorded does not check good_.
 */
#include "service/shift_report.h"

#include <cstdio>
#include <set>

#include "service/durable_file.h"
#include "service/receipt.h"
#include "service/update_history.h"
#include "update/device_check.h"

namespace {

// CSV quoting: a field is quoted only when it holds a comma, quote, CR or LF, and each quote
// inside is doubled, so a"b becomes "a""b".
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// One decimal, rounded by snprintf: 41.53 gives "41.5".
std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// "Image A SHA-256,<digest>" for each image the program carries.
std::string ImageLines() {
  std::string lines;
  std::set<std::string> named;
  // Variants 0 to 255 are tried. Those without an image are skipped, and an image that several
  // variants share is listed once, by name.
  for (std::int32_t variant = 0; variant < 256; ++variant) {
    const char* name = ImageName(variant);
    if (name == nullptr || !named.insert(name).second) continue;
    lines += "Image " + std::string(name) + " SHA-256," + ImageSha256(variant) + "\n";
  }
  return lines;
}

}  // namespace

ShiftReport::ShiftReport(std::string path, const ShiftHeader& header)
    : path_(std::move(path)), header_(header) {
  // The header ends with an empty line, followed by the column headings in kReceiptColumns' order.
  std::string head = "Station," + Field(header.station_id) + "\nOperator," +
                     Field(header.operator_name) + "\nProgram version," + ProgramVersion() + "\n" +
                     ImageLines() + "Started (UTC)," + header.started_utc + "\n\n";
  std::string columns;
  for (const ReceiptColumnName& name : kReceiptColumns)
    columns += (columns.empty() ? "" : ",") + std::string(name.heading);
  // Replaces any file already at the path, so each report starts afresh.
  good_ = durable::ReplaceSynced(path_, head + columns + "\n");
}

bool ShiftReport::Add(const Receipt& receipt) {
  return good_ && durable::AppendSynced(path_, HistoryLine(receipt));
}

bool ShiftReport::Finish(const std::string& ended_utc, const UnitCount& total, double shift_seconds,
                         const std::vector<std::string>& lines, std::size_t unrecorded) {
  if (!good_) return false;
  const std::string totals =
      "\nEnded (UTC)," + ended_utc + "\nUnits," + std::to_string(total.units) + "\nUpdated," +
      std::to_string(total.Of(UnitKind::Updated)) + "\nAlready updated," +
      std::to_string(total.Of(UnitKind::AlreadyUpdated)) + "\nRefused," +
      std::to_string(total.Of(UnitKind::Refused)) + "\nFailed," +
      std::to_string(total.Of(UnitKind::Failed)) + "\nRepeats," + std::to_string(total.repeats) +
      "\nFirst-pass yield (%)," + Fixed(total.FirstPassYield()) + "\nUpdated per hour," +
      Fixed(total.UpdatedPerHour(shift_seconds)) + "\nMean seconds," + Fixed(total.MeanSeconds()) +
      "\nSlowest seconds," + Fixed(total.slowest) + "\nNot in the update history," +
      std::to_string(unrecorded) + "\n";
  std::string summary = "Shift report\nStation: " + header_.station_id +
                        "\nOperator: " + header_.operator_name +
                        "\nProgram version: " + ProgramVersion() + "\nFrom " + header_.started_utc +
                        " to " + ended_utc + " (UTC)\n\n";
  for (const std::string& line : lines) summary += line + "\n";
  if (unrecorded > 0)
    summary += "\n" + std::to_string(unrecorded) + " units are not in the update history yet.\n";
  summary += "\nOne line per unit: " + path_ + "\n";
  // The CSV totals are appended before the summary is written, and both are tried even when the
  // first fails.
  const bool csv = durable::AppendSynced(path_, totals);
  return durable::ReplaceSynced(path_ + ".txt", summary) && csv;
}

std::string ShiftReport::SaveUnrecorded(const std::vector<Receipt>& receipts) {
  // With no receipts, no file is written and an empty path is returned.
  if (receipts.empty()) return {};
  std::string text = HistoryHead();
  for (const Receipt& receipt : receipts) text += HistoryLine(receipt);
  const std::string path = path_ + ".not-in-history.csv";
  return durable::ReplaceSynced(path, text) ? path : std::string();
}
