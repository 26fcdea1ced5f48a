#include "service/batch_output.h"

#include <algorithm>
#include <cstdio>

#include "service/receipt.h"
#include "service/update_history.h"
#include "update/attempt_report.h"
#include "update/device_check.h"
#include "update/outcome_table.h"

namespace {

// Every JSON line names the version of its fields: 2 since the end event
// carries the receipt.
constexpr int kJsonSchema = 2;

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

template <typename T>
std::string JsonOr(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "null";
}

std::string VersionText(const DeviceReading& reading) {
  if (!reading.version_major || !reading.version_minor) return {};
  return std::to_string(*reading.version_major) + "." + std::to_string(*reading.version_minor);
}

}  // namespace

BatchOutput::BatchOutput(std::ostream& out, Form form, const std::vector<int>& ports)
    : out_(out), form_(form) {
  for (const int port : ports) rows_.push_back(Row{.port = port, .state = "waiting"});
}

std::string BatchOutput::Port(const Row& row) const {
  return "COM" + std::to_string(row.port);
}

void BatchOutput::Show(std::size_t index, const std::string& event_line) {
  switch (form_) {
    case Form::Live:
      Redraw();
      break;
    case Form::Lines:
      if (!event_line.empty())
        out_ << Port(rows_[index]) << ": " << event_line << "\n" << std::flush;
      break;
    case Form::Json:
    case Form::Quiet:
      break;
  }
}

void BatchOutput::Started(std::size_t index) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = rows_[index];
  row.state = "switch it on";
  if (form_ == Form::Json)
    out_ << "{\"schema\":" << kJsonSchema
         << ",\"event\":\"start\",\"port\":" << JsonString(Port(row)) << "}\n"
         << std::flush;
  Show(index, "waiting for the device to be switched on");
}

void BatchOutput::PowerOnWait(std::size_t index, double seconds_left) {
  const std::lock_guard<std::mutex> guard(lock_);
  rows_[index].seconds_left = seconds_left;
  // A line a tick would bury the others in a log; the table shows the countdown.
  Show(index, "");
}

void BatchOutput::DeviceAccepted(std::size_t index, const DeviceReading& reading) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = rows_[index];
  row.serial = SerialNumberText(reading.serial_number);
  row.state = "checked";
  row.seconds_left = -1;
  const char* image = reading.variant ? ImageName(*reading.variant) : nullptr;
  if (form_ == Form::Json) {
    out_ << "{\"schema\":" << kJsonSchema
         << ",\"event\":\"check\",\"port\":" << JsonString(Port(row))
         << ",\"serial\":" << JsonString(row.serial) << ",\"variant\":" << JsonOr(reading.variant)
         << ",\"version\":" << JsonString(VersionText(reading))
         << ",\"image\":" << JsonString(image != nullptr ? image : "") << "}\n"
         << std::flush;
  }
  Show(index, "serial number " + row.serial + ", variant " + JsonOr(reading.variant) +
                  ", version " + VersionText(reading) + ", image " +
                  (image != nullptr ? image : "none"));
}

void BatchOutput::ProgrammingStarted(std::size_t index, const ProgrammingStart& start) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = rows_[index];
  row.state = "programming";
  row.percent = 0;
  if (form_ == Form::Json) {
    out_ << "{\"schema\":" << kJsonSchema
         << ",\"event\":\"programming\",\"port\":" << JsonString(Port(row))
         << ",\"rate\":" << start.line_rate << "}\n"
         << std::flush;
  }
  std::string line = "programming at " + std::to_string(start.line_rate) + " baud";
  if (start.asked_rate != 0 && start.line_rate != static_cast<std::uint32_t>(start.asked_rate))
    line += " (the line could not be switched to " + std::to_string(start.asked_rate) + ")";
  Show(index, line);
}

void BatchOutput::Progress(std::size_t index, int percent, double seconds_left) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = rows_[index];
  if (percent == row.percent) return;
  row.percent = percent;
  row.seconds_left = seconds_left;
  // Told every tenth of the image; the table shows every step.
  const int tenth = percent / 10;
  if (tenth == row.last_tenth || percent >= 100) {
    if (form_ == Form::Live) Redraw();
    return;
  }
  row.last_tenth = tenth;
  if (form_ == Form::Json) {
    out_ << "{\"schema\":" << kJsonSchema
         << ",\"event\":\"progress\",\"port\":" << JsonString(Port(row))
         << ",\"percent\":" << tenth * 10 << "}\n"
         << std::flush;
  }
  Show(index, std::to_string(tenth * 10) + " %");
}

void BatchOutput::Ended(std::size_t index, const AttemptEnd& end, double seconds,
                        const Receipt& receipt) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = rows_[index];
  const OutcomeRow& outcome = RowOf(end.outcome);
  const DeviceReading& device = end.device;
  if (device.serial_number) row.serial = SerialNumberText(device.serial_number);
  row.result = AttemptWords(end);
  row.state = outcome.words;
  row.advice = end.port_advice;
  row.seconds = seconds;
  row.seconds_left = -1;
  if (form_ == Form::Json) {
    const std::string image = ImageNameOf(end);
    const std::string before = VersionText(device);
    // An updated device holds the version stamped (read back with --verify);
    // any other still holds the one it had.
    const std::string after = end.version_after ? std::to_string(end.version_after->major) + "." +
                                                      std::to_string(end.version_after->minor)
                                                : before;
    const bool after_read = end.version_after && end.version_after->read;
    const std::uint32_t rate = end.line_rate;
    const auto text_or_null = [](const std::string& text) {
      return text.empty() ? std::string("null") : JsonString(text);
    };
    out_ << "{\"schema\":" << kJsonSchema << ",\"event\":\"end\",\"port\":" << JsonString(Port(row))
         << ",\"outcome\":" << JsonString(outcome.name) << ",\"words\":" << JsonString(row.result)
         << ",\"status\":" << outcome.exit_status
         << ",\"serial\":" << (row.serial.empty() ? "null" : JsonString(row.serial))
         << ",\"variant\":" << JsonOr(device.variant)
         << ",\"version_before\":" << (before.empty() ? "null" : JsonString(before))
         << ",\"version_after\":" << text_or_null(after)
         << ",\"version_after_read\":" << (after_read ? "true" : "false")
         << ",\"image\":" << text_or_null(image)
         << ",\"image_sha256\":" << text_or_null(ImageSha256Of(end))
         << ",\"data_bytes_verified\":" << end.data_bytes_verified
         << ",\"stamp\":" << JsonString(StampName(end.stamp))
         << ",\"holds\":" << JsonString(HoldsName(HoldsAfter(end)))
         << ",\"next\":" << text_or_null(NextCommand(end, row.port))
         << ",\"rate\":" << (rate != 0 ? std::to_string(rate) : "null")
         << ",\"adapter_serial\":" << text_or_null(receipt[ReceiptColumn::AdapterSerial])
         << ",\"port_advice\":" << text_or_null(end.port_advice)
         << ",\"program_version\":" << JsonString(ProgramVersion())
         << ",\"started\":" << text_or_null(receipt[ReceiptColumn::Started])
         << ",\"ended\":" << text_or_null(receipt[ReceiptColumn::Ended])
         << ",\"uuid\":" << text_or_null(receipt[ReceiptColumn::Uuid])
         << ",\"receipt_schema\":" << kReceiptSchema << ",\"seconds\":" << Fixed(seconds) << "}\n"
         << std::flush;
  }
  Show(index, row.result + " in " + Fixed(seconds) + " s");
  // What stood in the way of the port, as a port alone tells it.
  if (form_ == Form::Lines) out_ << Advice(row) << std::flush;
}

std::string BatchOutput::Advice(const Row& row) const {
  std::string lines;
  std::size_t at = 0;
  while (at < row.advice.size()) {
    const std::size_t end = std::min(row.advice.find('\n', at), row.advice.size());
    lines += Port(row) + ": " + row.advice.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return lines;
}

std::string BatchOutput::LiveLine(const Row& row) const {
  char line[160];
  std::string state = row.state;
  if (!row.result.empty()) {
    state = row.result + " in " + Fixed(row.seconds) + " s";
  } else if (row.percent >= 0) {
    state.append(" ").append(std::to_string(row.percent)).append(" %");
  }
  if (row.result.empty() && row.seconds_left >= 0)
    state.append(", ").append(Fixed(row.seconds_left)).append(" s left");
  std::snprintf(line, sizeof line, "%-6s %-10s  %s", Port(row).c_str(),
                row.serial.empty() ? "-" : row.serial.c_str(), state.c_str());
  return line;
}

void BatchOutput::Redraw() {
  // Back up over the table drawn last, and draw each line anew.
  if (drawn_) out_ << "\x1b[" << rows_.size() << "A";
  for (const Row& row : rows_) out_ << "\r\x1b[2K" << LiveLine(row) << "\n";
  out_ << std::flush;
  drawn_ = true;
}

void BatchOutput::Finish() {
  const std::lock_guard<std::mutex> guard(lock_);
  if (form_ == Form::Json) return;
  if (form_ == Form::Live) Redraw();
  for (const Row& row : rows_) {
    char line[200];
    std::snprintf(line, sizeof line, "%-6s %-10s  %s (%.1f s)", Port(row).c_str(),
                  row.serial.empty() ? "-" : row.serial.c_str(), row.result.c_str(), row.seconds);
    out_ << line << "\n";
    if (form_ != Form::Lines) out_ << Advice(row);
  }
  out_ << std::flush;
}
