#include "app/service_report.h"

#include <cstdio>

#include "app/outcome_names.h"
#include "app/update_history.h"
#include "link/result_names.h"
#include "wizard/device_check.h"

namespace {

// A power-on wait that ended on a port that would not open, rather than on
// a device that never answered.
bool PortRefused(const AttemptEnd& end) {
  return end.outcome == AttemptOutcome::PowerOnTimeout && end.link_result != kLinkOk &&
         end.link_result != kLinkNoReply;
}

std::string Outcome(const AttemptEnd& end) {
  switch (end.outcome) {
    case AttemptOutcome::Updated:
      return "updated";
    case AttemptOutcome::Refused:
      return std::string("refused: ") + RefusalName(end.reject_reason,
                                                    end.device.version_major.value_or(0),
                                                    end.device.version_minor.value_or(0));
    case AttemptOutcome::LinkFailure:
      return "transmission failure: " + Describe(end.operation) + ": " +
             DescribeResult(end.link_result);
    case AttemptOutcome::PowerOnTimeout:
      return PortRefused(end) ? "power-on time-out: " + Describe(end.operation) + ": " +
                                    DescribeResult(end.link_result)
                              : "power-on time-out";
    case AttemptOutcome::CutShort:
      break;
  }
  return "quit";
}

template <typename T>
std::string Text(const std::optional<T>& value) {
  return value ? std::to_string(*value) : std::string();
}

// Ten digits, as the device check's screen shows it.
std::string SerialNumberText(const std::optional<std::uint32_t>& serial) {
  if (!serial) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%010lu", static_cast<unsigned long>(*serial));
  return text;
}

// The advice's lines joined, for one field of the history.
std::string OneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
    text.replace(at, 1, "; ");
  return text;
}

// The rate programming ran at; before programming, the line's (9600) while
// the port was open; none when the device never answered.
std::string LineRate(const AttemptEnd& end, const CP04* link) {
  if (end.line_rate != 0) return std::to_string(end.line_rate);
  if (link != nullptr && link->IsOpen()) return std::to_string(link->GetSettings().BaudRate);
  return {};
}

}  // namespace

ServiceReport::ServiceReport(WizardDriver& driver, platform::Clock& clock,
                             platform::SystemServices& system, std::ostream& errors,
                             std::function<std::time_t()> now)
    : driver_(driver), clock_(clock), system_(system), errors_(errors), now_(std::move(now)) {}

void ServiceReport::Answered(const forms::DialogRequest& request, forms::ModalResult answer) {
  driver_.Answered(request, answer);
  if (failure_line_.empty()) return;
  errors_ << failure_line_;
  failure_line_.clear();
}

void ServiceReport::AttemptStarted(const AttemptStart& start) {
  start_ = start;
  started_at_ = now_();
  started_tick_ = clock_.GetTickCount();
  driver_.AttemptStarted(start);
}

void ServiceReport::ProgrammingStarted(const ProgrammingStart& start) {
  if (start.asked_rate == 0 || start.line_rate == static_cast<std::uint32_t>(start.asked_rate))
    return;
  *notices_ << "The line could not be switched to " << start.asked_rate << " baud: programming at "
            << start.line_rate << " baud.\n"
            << std::flush;
}

void ServiceReport::AttemptEnded(const AttemptEnd& end) {
  driver_.AttemptEnded(end);
  if (end.outcome == AttemptOutcome::LinkFailure) {
    failure_line_ = Describe(end.operation) + ": " + DescribeResult(end.link_result) + "\n";
  } else if (end.outcome == AttemptOutcome::PowerOnTimeout) {
    // Said before the box, which can only guess at a cable or the power.
    std::string lines;
    if (PortRefused(end))
      lines = Describe(end.operation) + ": " + DescribeResult(end.link_result) + "\n";
    const std::uint32_t error = PortRefused(end) ? static_cast<std::uint32_t>(end.link_result) : 0;
    port_advice_ = system_.PortAdvice(start_.port, error);
    if (!port_advice_.empty()) lines += port_advice_ + "\n";
    errors_ << lines << std::flush;
  }
  // The loader had started taking the image: what it holds now is neither
  // the old firmware nor the new.
  if (end.outcome == AttemptOutcome::CutShort && link_ != nullptr &&
      link_->GetLoaderState() == kLoaderProgramming) {
    errors_ << "The update was cut short during programming: the " << CP04::DeviceName()
            << " now holds a partial image and must be updated again.\n";
  }
  if (recording_) Record(end);
}

void ServiceReport::Record(const AttemptEnd& end) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", (clock_.GetTickCount() - started_tick_) / 1000.0);
  const DeviceReading& device = end.device;
  const char* image = device.variant ? ImageName(*device.variant) : nullptr;
  const HistoryEntry entry{
      .when = LocalTimestamp(started_at_),
      .port = "COM" + std::to_string(start_.port),
      .serial_number = SerialNumberText(device.serial_number),
      .variant = Text(device.variant),
      .version_before = device.version_major && device.version_minor
                            ? Text(device.version_major) + "." + Text(device.version_minor)
                            : std::string(),
      .image = image != nullptr ? image : "",
      .outcome = Outcome(end),
      .seconds = seconds,
      .reinstall = reinstall_ ? "reinstall" : "",
      .rate = LineRate(end, link_),
      .port_advice = OneLine(port_advice_)};
  port_advice_.clear();
  const std::string path = HistoryPath(system_);
  // The update goes on whatever becomes of its record; the user hears of it once.
  if ((path.empty() || !system_.AppendToFile(path, HistoryLine(entry), HistoryHead())) &&
      !history_warned_) {
    history_warned_ = true;
    errors_ << "The update history could not be written"
            << (path.empty() ? " (no data folder)" : " to " + path) << ".\n";
  }
}
