/*
 * Keeps one Row per port and reports each attempt's events in one of four forms. Live redraws a
 * table in place with terminal escapes, Lines prints one line per event with the port in front,
 * Json writes one object per event, and Quiet prints nothing until Finish. Every event method
 * holds lock_ while it updates its row and writes, so output for different ports does not
 * interleave. Show chooses what an event prints in each form. Finish ends with one summary line
 * per port, except in Json.
 */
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

// One decimal, as every duration is shown: 12.34 gives 12.3.
std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

template <typename T>
std::string JsonOr(const std::optional<T>& value) {
  // An absent number is written as the JSON literal null, not as a string.
  return value ? std::to_string(*value) : "null";
}

using platform::Fill;
using platform::In;
using platform::WordPair;

constexpr WordPair kWaiting = {"en attente", "waiting"};
constexpr WordPair kSwitchItOn = {"allumez-le", "switch it on"};
constexpr WordPair kWaitingForPower = {"attente de la mise sous tension de l'appareil",
                                       "waiting for the device to be switched on"};
constexpr WordPair kChecked = {"vérifié", "checked"};
constexpr WordPair kReading = {"numéro de série %s, variante %s, version %s, image %s",
                               "serial number %s, variant %s, version %s, image %s"};
constexpr WordPair kNoImage = {"aucune", "none"};
constexpr WordPair kProgramming = {"programmation", "programming"};
constexpr WordPair kProgrammingAt = {"programmation à %s bauds", "programming at %s baud"};
constexpr WordPair kNotSwitched = {" (la ligne n'a pas pu passer à %s)",
                                   " (the line could not be switched to %s)"};
constexpr WordPair kIn = {"%s en %s s", "%s in %s s"};
constexpr WordPair kLeft = {", %s s restantes", ", %s s left"};

std::string VersionText(const DeviceReading& reading) {
  // Empty unless both parts were read; 3 and 7 give 3.7. The check event writes an empty version
  // as "", and the end event writes it as null.
  if (!reading.version_major || !reading.version_minor) return {};
  return std::to_string(*reading.version_major) + "." + std::to_string(*reading.version_minor);
}

}  // namespace

BatchOutput::BatchOutput(std::ostream& out, Form form, const std::vector<int>& ports,
                         std::int32_t language)
    : out_(out), form_(form), language_(language) {
  // One row per port, in the given order; every index that the event methods take refers to this
  // order.
  for (const int port : ports) rows_.push_back(Row{.port = port, .state = In(kWaiting, language)});
}

std::string BatchOutput::Port(const Row& row) const {
  // Port 3 is shown as COM3.
  return "COM" + std::to_string(row.port);
}

void BatchOutput::Show(std::size_t index, const std::string& event_line) {
  // Live redraws the whole table and ignores event_line. Lines prints the line only when it is not
  // empty. Json and Quiet print nothing here, because each event writes its own JSON line before
  // calling Show.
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
  // The table asks for the device to be switched on, while the printed line says what is being
  // waited for.
  row.state = In(kSwitchItOn, language_);
  if (form_ == Form::Json)
    out_ << "{\"schema\":" << kJsonSchema
         << ",\"event\":\"start\",\"port\":" << JsonString(Port(row)) << "}\n"
         << std::flush;
  Show(index, In(kWaitingForPower, language_));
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
  row.state = In(kChecked, language_);
  // -1 hides the countdown in LiveLine once the device has answered.
  row.seconds_left = -1;
  // There is no image name when the variant was not read or ImageName has none for it; JSON then
  // writes an empty string, and the line uses the word for none.
  const char* image = reading.variant ? ImageName(*reading.variant) : nullptr;
  if (form_ == Form::Json) {
    out_ << "{\"schema\":" << kJsonSchema
         << ",\"event\":\"check\",\"port\":" << JsonString(Port(row))
         << ",\"serial\":" << JsonString(row.serial) << ",\"variant\":" << JsonOr(reading.variant)
         << ",\"version\":" << JsonString(VersionText(reading))
         << ",\"image\":" << JsonString(image != nullptr ? image : "") << "}\n"
         << std::flush;
  }
  Show(index, Fill(kReading, language_,
                   {row.serial, JsonOr(reading.variant), VersionText(reading),
                    image != nullptr ? image : In(kNoImage, language_)}));
}

void BatchOutput::ProgrammingStarted(std::size_t index, const ProgrammingStart& start) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = rows_[index];
  row.state = In(kProgramming, language_);
  // Starting at 0 makes LiveLine show a percentage from now on, since it shows one only for 0 or
  // more.
  row.percent = 0;
  if (form_ == Form::Json) {
    out_ << "{\"schema\":" << kJsonSchema
         << ",\"event\":\"programming\",\"port\":" << JsonString(Port(row))
         << ",\"rate\":" << start.line_rate << "}\n"
         << std::flush;
  }
  std::string line = Fill(kProgrammingAt, language_, {std::to_string(start.line_rate)});
  // An asked rate of 0 means none was asked. Otherwise a line rate that differs is told: 115200
  // asked on a line at 57600 gives "programming at 57600 baud (the line could not be switched to
  // 115200)".
  if (start.asked_rate != 0 && start.line_rate != static_cast<std::uint32_t>(start.asked_rate))
    line += Fill(kNotSwitched, language_, {std::to_string(start.asked_rate)});
  Show(index, line);
}

void BatchOutput::Progress(std::size_t index, int percent, double seconds_left) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = rows_[index];
  // A repeated percentage changes nothing and is not redrawn.
  if (percent == row.percent) return;
  row.percent = percent;
  row.seconds_left = seconds_left;
  // Told every tenth of the image; the table shows every step.
  const int tenth = percent / 10;
  // Only the first percentage in a new tenth is told, as that tenth times ten: 37 after 29 gives
  // 30 %, and then 38 and 39 only redraw. 100 is never told here, because the end event follows.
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
  // The serial read at the end replaces the one from the check only when there is one.
  if (device.serial_number) row.serial = SerialNumberText(device.serial_number);
  row.result = AttemptWords(end, language_);
  row.state = WordsOf(end.outcome, language_);
  row.advice = end.port_advice;
  row.seconds = seconds;
  row.seconds_left = -1;
  // ending holds two lines joined by a newline; Advice prints each on a line of its own.
  row.ending = HoldsLine(end, language_) + "\n" + NextLine(end, row.port, language_);
  if (form_ == Form::Json) {
    const std::string image = ImageNameOf(end);
    const std::string before = VersionText(device);
    // An updated device holds the version stamped (read back with --verify);
    // any other still holds the one it had.
    const std::string after = end.version_after ? std::to_string(end.version_after->major) + "." +
                                                      std::to_string(end.version_after->minor)
                                                : before;
    // version_after_read is true only when the stamped version was read back.
    const bool after_read = end.version_after && end.version_after->read;
    const std::uint32_t rate = end.line_rate;
    // Empty text becomes null rather than an empty JSON string.
    const auto text_or_null = [](const std::string& text) {
      return text.empty() ? std::string("null") : JsonString(text);
    };
    out_ << "{\"schema\":" << kJsonSchema << ",\"event\":\"end\",\"port\":" << JsonString(Port(row))
         << ",\"outcome\":" << JsonString(outcome.name)
         << ",\"words\":" << JsonString(AttemptWords(end)) << ",\"status\":" << outcome.exit_status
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
  Show(index, Fill(kIn, language_, {row.result, Fixed(seconds)}));
  // What stood in the way of the port, as a port alone tells it.
  if (form_ == Form::Lines) out_ << Advice(row) << std::flush;
}

std::string BatchOutput::Advice(const Row& row) const {
  std::string lines;
  // Prints the advice first, then the ending, each split at newlines with the port before every
  // line: "A\nB" gives "COM3: A" and "COM3: B". Empty text gives nothing, and a final newline adds
  // no empty line.
  for (const std::string* text : {&row.advice, &row.ending}) {
    std::size_t at = 0;
    while (at < text->size()) {
      // find gives npos for the last line, which min turns into the text's size.
      const std::size_t end = std::min(text->find('\n', at), text->size());
      lines += Port(row) + ": " + text->substr(at, end - at) + "\n";
      at = end + 1;
    }
  }
  return lines;
}

std::string BatchOutput::LiveLine(const Row& row) const {
  char line[160];
  std::string state = row.state;
  // A finished row shows its result and time. A running row shows its state, with the percentage
  // once programming has begun and the seconds left while a countdown runs.
  if (!row.result.empty()) {
    state = Fill(kIn, language_, {row.result, Fixed(row.seconds)});
  } else if (row.percent >= 0) {
    state.append(" ").append(std::to_string(row.percent)).append(" %");
  }
  if (row.result.empty() && row.seconds_left >= 0)
    state += Fill(kLeft, language_, {Fixed(row.seconds_left)});
  // The port and serial are padded to 6 and 10 characters; snprintf cuts a longer line to 159
  // characters.
  std::snprintf(line, sizeof line, "%-6s %-10s  %s", Port(row).c_str(),
                row.serial.empty() ? "-" : row.serial.c_str(), state.c_str());
  return line;
}

void BatchOutput::Redraw() {
  // Back up over the table drawn last, and draw each line anew.
  if (drawn_) out_ << "\x1b[" << rows_.size() << "A";
  // \r and ESC[2K clear each line before it is written, so a shorter line leaves nothing of the
  // longer one drawn there before.
  for (const Row& row : rows_) out_ << "\r\x1b[2K" << LiveLine(row) << "\n";
  out_ << std::flush;
  // Until the first draw there is no table to move up over.
  drawn_ = true;
}

void BatchOutput::Finish() {
  const std::lock_guard<std::mutex> guard(lock_);
  // Json ends with its end events and writes no summary.
  if (form_ == Form::Json) return;
  // Live draws the table one last time, and the summary lines follow below it.
  if (form_ == Form::Live) Redraw();
  for (const Row& row : rows_) {
    char line[200];
    std::snprintf(line, sizeof line, "%-6s %-10s  %s (%.1f s)", Port(row).c_str(),
                  row.serial.empty() ? "-" : row.serial.c_str(), row.result.c_str(), row.seconds);
    out_ << line << "\n";
    // Lines printed each port's advice when its attempt ended, so only the other forms print it
    // here.
    if (form_ != Form::Lines) out_ << Advice(row);
  }
  out_ << std::flush;
}
