#include "service/station_output.h"

#include <algorithm>
#include <cstdio>

#include "update/attempt_report.h"
#include "update/exit_status.h"
#include "update/outcome_table.h"

namespace {

constexpr const char* kNextDevice = "connect the next device";
constexpr const char* kNoNewDevice = "takes no new device";
constexpr const char* kUnavailable = "port unavailable";
constexpr std::size_t kIndent = 7;  // a verdict's lines start under the port's state

// Words cut to lines of at most width characters, at spaces where there
// are some; nothing is left out.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      const std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string Clock(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

std::string PortName(int port) {
  return "COM" + std::to_string(port);
}

// "10 updated, 1 already updated, 1 refused, 0 failed".
std::string Kinds(const UnitCount& count) {
  return std::to_string(count.Of(UnitKind::Updated)) + " updated, " +
         std::to_string(count.Of(UnitKind::AlreadyUpdated)) + " already updated, " +
         std::to_string(count.Of(UnitKind::Refused)) + " refused, " +
         std::to_string(count.Of(UnitKind::Failed)) + " failed";
}

}  // namespace

std::string SummaryLine(const std::string& name, const UnitCount& count, double seconds) {
  std::string line = name;
  line.resize(std::max<std::size_t>(line.size() + 1, 7), ' ');
  line += std::to_string(count.units) + (count.units == 1 ? " unit: " : " units: ") + Kinds(count);
  line += "; " + std::to_string(count.repeats) + " repeat" + (count.repeats == 1 ? "" : "s") +
          "; first-pass yield " + Fixed(count.FirstPassYield()) + " %; mean " +
          Fixed(count.MeanSeconds()) + " s, slowest " + Fixed(count.slowest) + " s; " +
          Fixed(count.UpdatedPerHour(seconds)) + " updated/hour";
  std::string outcomes;
  for (const auto& [outcome, n] : count.outcomes)
    outcomes += (outcomes.empty() ? "" : ", ") + std::string(::RowOf(outcome).name) + " " +
                std::to_string(n);
  if (!outcomes.empty()) line += " (" + outcomes + ")";
  return line;
}

namespace {

// The summary's fields of a JSON object, without its braces.
std::string SummaryFields(const UnitCount& count, double seconds) {
  std::string outcomes;
  for (const auto& [outcome, n] : count.outcomes)
    outcomes += (outcomes.empty() ? "\"" : ",\"") + std::string(::RowOf(outcome).name) +
                "\":" + std::to_string(n);
  return "\"units\":" + std::to_string(count.units) +
         ",\"updated\":" + std::to_string(count.Of(UnitKind::Updated)) +
         ",\"already_updated\":" + std::to_string(count.Of(UnitKind::AlreadyUpdated)) +
         ",\"refused\":" + std::to_string(count.Of(UnitKind::Refused)) +
         ",\"failed\":" + std::to_string(count.Of(UnitKind::Failed)) + ",\"outcomes\":{" +
         outcomes + "},\"mean_seconds\":" + Fixed(count.MeanSeconds()) +
         ",\"slowest_seconds\":" + Fixed(count.slowest) +
         ",\"units_per_hour\":" + Fixed(count.PerHour(seconds)) +
         ",\"updated_per_hour\":" + Fixed(count.UpdatedPerHour(seconds)) +
         ",\"repeats\":" + std::to_string(count.repeats) +
         ",\"first_pass_yield\":" + Fixed(count.FirstPassYield()) +
         ",\"seconds\":" + Fixed(seconds);
}

}  // namespace

StationOutput::StationOutput(std::ostream& out, Form form, std::size_t width)
    : out_(out), form_(form), width_(std::max<std::size_t>(width, 20)) {}

StationOutput::~StationOutput() = default;

StationOutput::Row& StationOutput::RowOf(int port) {
  for (const auto& row : rows_) {
    if (row->port == port) return *row;
  }
  rows_.push_back(std::make_unique<Row>(Row{.port = port, .state = kNextDevice}));
  return *rows_.back();
}

void StationOutput::Line(const Row& row, const std::string& text) {
  if (form_ == Form::Lines) out_ << PortName(row.port) << ": " << text << "\n" << std::flush;
}

void StationOutput::Json(const std::string& object) {
  // The schema of the batch's events, which tell each unit.
  if (form_ == Form::Json) out_ << "{\"schema\":2," << object << "}\n" << std::flush;
}

void StationOutput::PortJoined(int port) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  Line(row, "on the station: " + std::string(kNextDevice));
  Json("\"event\":\"port\",\"port\":\"" + PortName(port) + "\",\"state\":\"joined\"");
  if (form_ == Form::Live) Redraw();
}

void StationOutput::PortUnavailable(int port, const std::string& why) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  if (row.state == kUnavailable && row.why == why) return;
  row.state = kUnavailable;
  row.why = why;
  row.percent = -1;
  row.seconds_left = -1;
  Line(row, std::string(kUnavailable) + ": " + why);
  Json("\"event\":\"port\",\"port\":\"" + PortName(port) +
       "\",\"state\":\"unavailable\",\"words\":" + JsonString(why));
  if (form_ == Form::Live) Redraw();
}

void StationOutput::PortBack(int port) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  row.state = kNextDevice;
  Line(row, "the port is back: " + std::string(kNextDevice));
  Json("\"event\":\"port\",\"port\":\"" + PortName(port) + "\",\"state\":\"back\"");
  if (form_ == Form::Live) Redraw();
}

void StationOutput::UnitStarted(int port) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  row.state = "checking";
  row.serial.clear();
  row.verdict.clear();  // the last verdict stays until the next device arrives
  row.percent = -1;
  row.seconds_left = -1;
  Line(row, "a device answered");
  Json("\"event\":\"unit\",\"port\":\"" + PortName(port) +
       "\",\"unit\":" + std::to_string(row.units + 1));
  if (form_ == Form::Live) {
    Redraw();
  } else {
    row.unit = std::make_unique<BatchOutput>(
        out_, form_ == Form::Json ? BatchOutput::Form::Json : BatchOutput::Form::Lines,
        std::vector<int>{port});
  }
}

void StationOutput::DeviceAccepted(int port, const DeviceReading& reading) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  row.serial = SerialNumberText(reading.serial_number);
  if (row.unit) row.unit->DeviceAccepted(0, reading);
  if (form_ == Form::Live) Redraw();
}

void StationOutput::ProgrammingStarted(int port, const ProgrammingStart& start) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  row.state = "programming";
  row.percent = 0;
  if (row.unit) row.unit->ProgrammingStarted(0, start);
  if (form_ == Form::Live) Redraw();
}

void StationOutput::Progress(int port, int percent, double seconds_left) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  if (percent == row.percent) return;
  row.percent = percent;
  row.seconds_left = seconds_left;
  if (row.unit) row.unit->Progress(0, percent, seconds_left);
  if (form_ == Form::Live) Redraw();
}

void StationOutput::UnitEnded(int port, const AttemptEnd& end, double seconds,
                              const StationTally& tally, double shift_seconds,
                              const Receipt& receipt) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  tally_ = tally;
  shift_seconds_ = shift_seconds;
  ++row.units;
  if (end.device.serial_number) row.serial = SerialNumberText(end.device.serial_number);
  const bool passed = KindOf(end.outcome) == UnitKind::Updated;
  row.verdict = std::string(passed ? "PASS " : "FAIL ") + (row.serial.empty() ? "-" : row.serial) +
                " " + Fixed(seconds) + " s: " + AttemptWords(end);
  const std::string& repeat_of = receipt[ReceiptColumn::RepeatOf];
  if (!repeat_of.empty()) row.verdict += " (repeat, first attempt " + repeat_of + ")";
  row.state = ending_ ? kNoNewDevice : kNextDevice;
  row.percent = -1;
  row.seconds_left = -1;
  if (row.unit) {
    row.unit->Ended(0, end, seconds, receipt);
    row.unit.reset();
  }
  Line(row, row.verdict);
  Line(row, row.state + " (" + std::to_string(row.units) + " on this port, " +
                std::to_string(tally.Total().units) + " in all)");
  if (form_ == Form::Live) {
    // The operator swaps the unit: one bell for a pass, three for a failure.
    out_ << (passed ? "\a" : "\a\a\a");
    Redraw();
  }
}

void StationOutput::ShiftEnding(bool cut_short) {
  const std::lock_guard<std::mutex> guard(lock_);
  notice_ = cut_short ? "The shift ends: the units under way are cut short"
                      : "The shift ends: no new device; the units under way finish (Ctrl-C "
                        "again cuts them short)";
  ending_ = true;
  for (const auto& row : rows_) {
    if (row->state == kNextDevice) {
      row->state = kNoNewDevice;
      Line(*row, kNoNewDevice);
    }
  }
  if (form_ == Form::Lines) out_ << notice_ << "\n" << std::flush;
  Json(std::string("\"event\":\"shift-ending\",\"cut_short\":") + (cut_short ? "true" : "false"));
  if (form_ == Form::Live) Redraw();
}

void StationOutput::Summary(const StationTally& tally, double shift_seconds,
                            const std::map<int, double>& port_seconds, std::size_t unrecorded) {
  const std::lock_guard<std::mutex> guard(lock_);
  tally_ = tally;
  shift_seconds_ = shift_seconds;
  notice_ = "The shift is over";
  const int status =
      tally.ExitStatus() == 0 && unrecorded > 0 ? kExitNotRecorded : tally.ExitStatus();
  if (form_ == Form::Live) Redraw();
  const UnitCount none;
  for (const auto& row : rows_) {
    const auto found = tally.Ports().find(row->port);
    const UnitCount& count = found != tally.Ports().end() ? found->second : none;
    const auto in_shift = port_seconds.find(row->port);
    const double seconds = in_shift != port_seconds.end() ? in_shift->second : shift_seconds;
    if (form_ == Form::Json) {
      Json("\"event\":\"summary\",\"port\":\"" + PortName(row->port) + "\"," +
           SummaryFields(count, seconds));
    } else {
      out_ << SummaryLine(PortName(row->port), count, seconds) << "\n";
    }
  }
  if (form_ == Form::Json) {
    Json("\"event\":\"total\",\"ports\":" + std::to_string(rows_.size()) + "," +
         SummaryFields(tally.Total(), shift_seconds) + ",\"not_in_history\":" +
         std::to_string(unrecorded) + ",\"status\":" + std::to_string(status));
  } else {
    out_ << SummaryLine("total", tally.Total(), shift_seconds) << "\n";
    if (unrecorded > 0)
      out_ << unrecorded << (unrecorded == 1 ? " unit is" : " units are")
           << " not in the update history yet\n";
    out_ << "Shift of " << Clock(shift_seconds) << " on " << rows_.size()
         << (rows_.size() == 1 ? " port" : " ports") << ", exit status " << status << "\n"
         << std::flush;
  }
}

std::vector<std::string> StationOutput::LiveLines(const Row& row) const {
  std::string state = row.state;
  if (row.percent >= 0) state += " " + std::to_string(row.percent) + " %";
  if (row.seconds_left >= 0) state += ", " + Clock(row.seconds_left) + " left";
  std::vector<std::string> lines;
  char line[160];
  if (width_ >= 60) {
    std::snprintf(line, sizeof line, "%-6s %-38.38s %-10s  units %d", PortName(row.port).c_str(),
                  state.c_str(), row.serial.empty() ? "-" : row.serial.c_str(), row.units);
  } else {
    // Compact: the port, its state and its units.
    std::snprintf(line, sizeof line, "%-6s %-*.*s %d", PortName(row.port).c_str(),
                  static_cast<int>(width_ > 16 ? width_ - 12 : 4),
                  static_cast<int>(width_ > 16 ? width_ - 12 : 4), state.c_str(), row.units);
  }
  lines.emplace_back(line);
  // The last verdict whole, on lines of its own under the port's.
  const std::size_t room = width_ > kIndent + 10 ? width_ - kIndent : 10;
  for (const std::string& part : Wrapped(row.verdict, room))
    lines.push_back(std::string(kIndent, ' ') + part);
  return lines;
}

std::string StationOutput::TotalLine() const {
  const UnitCount& total = tally_.Total();
  return "total  " + std::to_string(total.units) + " units: " + Kinds(total) + "; " +
         Fixed(total.UpdatedPerHour(shift_seconds_)) + " updated/hour";
}

void StationOutput::Redraw() {
  // Back up over the table drawn last, and draw each line anew.
  if (drawn_lines_ > 0) out_ << "\x1b[" << drawn_lines_ << "A";
  std::size_t lines = 0;
  const auto draw = [&](const std::string& text) {
    out_ << "\r\x1b[2K" << text.substr(0, width_) << "\n";
    ++lines;
  };
  for (const auto& row : rows_) {
    for (const std::string& line : LiveLines(*row)) draw(line);
  }
  for (const std::string& line : Wrapped(TotalLine(), width_)) draw(line);
  for (const std::string& line : Wrapped(notice_, width_)) draw(line);
  // A table shorter than the last leaves no old line below it.
  for (std::size_t i = lines; i < drawn_lines_; ++i) out_ << "\r\x1b[2K\n";
  if (drawn_lines_ > lines) out_ << "\x1b[" << drawn_lines_ - lines << "A";
  out_ << std::flush;
  drawn_lines_ = lines;
}
