#include "service/shift_report.h"

#include <cstdio>
#include <set>
#include <utility>

#include "service/durable_file.h"
#include "service/receipt.h"
#include "service/update_history.h"
#include "update/device_check.h"

namespace {

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// "Image A SHA-256,<digest>" for each image the program carries.
std::string ImageLines() {
  std::string lines;
  std::set<std::string> named;
  for (std::int32_t variant = 0; variant < 256; ++variant) {
    const char* name = ImageName(variant);
    if (name == nullptr || !named.insert(name).second) continue;
    lines += "Image ";
    lines += name;
    lines += " SHA-256,";
    lines += ImageSha256(variant);
    lines += "\n";
  }
  return lines;
}

}  // namespace

ShiftReport::ShiftReport(std::string path, const ShiftHeader& header)
    : path_(std::move(path)), header_(header) {
  // Appended piece by piece: one long sum of temporaries trips a compiler's
  // false warning.
  std::string head = "Station,";
  head += CsvField(header.station_id);
  head += "\nOperator,";
  head += CsvField(header.operator_name);
  head += "\nProgram version,";
  head += ProgramVersion();
  head += "\n";
  head += ImageLines();
  head += "Started (UTC),";
  head += header.started_utc;
  head += "\n\n";
  head += HistoryHead();  // the units' columns, as the history names them
  good_ = durable::ReplaceSynced(path_, head);
}

bool ShiftReport::Add(const Receipt& receipt) {
  return good_ && durable::AppendSynced(path_, HistoryLine(receipt));
}

bool ShiftReport::Finish(const std::string& ended_utc, const UnitCount& total, double shift_seconds,
                         const std::vector<std::string>& lines, std::size_t unrecorded) {
  if (!good_) return false;
  std::string totals = "\nEnded (UTC),";
  totals += ended_utc;
  for (const auto& [name, value] :
       {std::pair<const char*, std::string>{"Units", std::to_string(total.units)},
        {"Updated", std::to_string(total.Of(UnitKind::Updated))},
        {"Already updated", std::to_string(total.Of(UnitKind::AlreadyUpdated))},
        {"Refused", std::to_string(total.Of(UnitKind::Refused))},
        {"Failed", std::to_string(total.Of(UnitKind::Failed))},
        {"Repeats", std::to_string(total.repeats)},
        {"First-pass yield (%)", Fixed(total.FirstPassYield())},
        {"Updated per hour", Fixed(total.UpdatedPerHour(shift_seconds))},
        {"Mean seconds", Fixed(total.MeanSeconds())},
        {"Slowest seconds", Fixed(total.slowest)},
        {"Not in the update history", std::to_string(unrecorded)}}) {
    totals += "\n";
    totals += name;
    totals += ",";
    totals += value;
  }
  totals += "\n";
  std::string summary = "Shift report\nStation: ";
  summary += header_.station_id;
  summary += "\nOperator: ";
  summary += header_.operator_name;
  summary += "\nProgram version: ";
  summary += ProgramVersion();
  summary += "\nFrom ";
  summary += header_.started_utc;
  summary += " to ";
  summary += ended_utc;
  summary += " (UTC)\n\n";
  for (const std::string& line : lines) {
    summary += line;
    summary += "\n";
  }
  if (unrecorded > 0) {
    summary += "\n";
    summary += std::to_string(unrecorded);
    summary += " units are not in the update history yet.\n";
  }
  summary += "\nOne line per unit: ";
  summary += path_;
  summary += "\n";
  const bool csv = durable::AppendSynced(path_, totals);
  return durable::ReplaceSynced(path_ + ".txt", summary) && csv;
}

std::string ShiftReport::SaveUnrecorded(const std::vector<Receipt>& receipts) {
  if (receipts.empty()) return {};
  std::string text = HistoryHead();
  for (const Receipt& receipt : receipts) text += HistoryLine(receipt);
  const std::string path = path_ + ".not-in-history.csv";
  return durable::ReplaceSynced(path, text) ? path : std::string();
}
