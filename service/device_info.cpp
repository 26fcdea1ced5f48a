#include "service/device_info.h"

#include <cstdio>
#include <string>

#include "link/result_names.h"
#include "platform/printable_text.h"
#include "update/attempt_report.h"
#include "update/device_check.h"
#include "update/outcome_table.h"
#include "update/pace.h"
#include "update/update_engine.h"
#include "update/update_run.h"

namespace {

// The power-on wait's countdown, in the wait's own seconds: a line a tick,
// or one line redrawn in place.
class Countdown final : public UpdateListener {
 public:
  Countdown(bool live, std::ostream& out) : live_(live), out_(out) {}
  ~Countdown() override {
    if (live_ && lines_ > 0) out_ << "\n";  // ends the countdown's line
  }
  Countdown(const Countdown&) = delete;
  Countdown& operator=(const Countdown&) = delete;

  void PowerOnTick(std::int32_t ticks, bool answered) override {
    if (answered) return;  // the last tick without an answer shows 0.0 s
    char line[96];
    std::snprintf(line, sizeof line, "Switch the %s on: %.1f s left", CP04::DeviceName(),
                  PowerOnSecondsLeft(ticks));
    out_ << (live_ ? "\r" : "") << line << (live_ ? "" : "\n") << std::flush;
    ++lines_;
  }

 private:
  bool live_;
  std::ostream& out_;
  int lines_ = 0;
};

void PrintReading(const DeviceReading& reading, bool wrong_device, std::ostream& out) {
  const auto field = [&out](const char* name, const std::string& value) {
    char head[32];
    std::snprintf(head, sizeof head, "%-18s", name);
    out << head << value << "\n";
  };
  if (reading.identity) {
    // The identity is the device's to choose: printed safe for a terminal.
    field("Model:", std::string(wrong_device ? "not a " : "") + CP04::DeviceName() + " (loader " +
                        PrintableText(*reading.identity) + ")");
  }
  if (reading.variant) {
    field("Variant:", std::to_string(*reading.variant));
    const char* image = ImageName(*reading.variant);
    field("Image:", image != nullptr ? image : "none for this variant");
    if (image != nullptr) field("Image SHA-256:", ImageSha256(*reading.variant));
  }
  if (reading.serial_number) field("Serial number:", SerialNumberText(reading.serial_number));
  if (reading.version_major && reading.version_minor) {
    field("Firmware version:",
          std::to_string(*reading.version_major) + "." + std::to_string(*reading.version_minor));
  }
}

// The engine's inspection: the power-on wait, then every reading of the
// device check, the session ended as the wizard ends one.
AttemptEnd InspectDevice(platform::Services& services, const DeviceInfoOptions& options,
                         std::ostream& out) {
  CP04 link(services.serial, services.clock);
  if (options.trace != nullptr) options.trace->Follow(link);
  UpdateOptions update = options.update;
  update.end_wait_on_port_failure = true;  // waiting cannot make such a port openable
  UpdateEngine engine(
      link, services.clock, update,
      EnginePlan{.scope = EnginePlan::Scope::Inspect,
                 .port_advice = [&services](std::int32_t port, std::uint32_t error) {
                   return services.system.PortAdvice(port, error);
                 }});
  Countdown countdown(options.live, out);
  engine.AddListener(countdown);
  return RunAttempt(engine, services.clock, options.update.port, options.interrupted);
}

}  // namespace

int ShowDeviceInfo(platform::Services& services, const DeviceInfoOptions& options,
                   std::ostream& out) {
  const AttemptEnd end = InspectDevice(services, options, out);
  switch (end.outcome) {
    case Outcome::CutShort:
      out << "Verdict:          interrupted before the device was read whole\n";
      return kExitQuit;
    case Outcome::PowerOnTimeout:
      if (end.PortRefused()) {
        out << "COM" << options.update.port << ": " << DescribeResult(end.link_result) << "\n";
      } else if (end.link_result != kLinkNoReply) {
        out << "Connect: " << DescribeResult(end.link_result) << "\n";
      }
      // What stood in the way, as far as the system can tell: also for a
      // port that opened, which another program may be reading as well.
      if (!end.port_advice.empty()) out << end.port_advice << "\n";
      out << (end.PortRefused()
                  ? "Verdict:          the port could not be opened\n"
                  : "Verdict:          the device did not answer within the power-on wait\n");
      return kExitPowerOnTimeout;
    default:
      break;
  }
  PrintReading(end.device, end.outcome == Outcome::WrongDevice, out);
  switch (end.outcome) {
    case Outcome::LinkFailure:
      out << "Verdict:          transmission failure: " << FailureLine(end) << "\n";
      break;
    case Outcome::Accepted:
      out << "Verdict:          the wizard would update it to " << kInstalledMajor << "."
          << kInstalledMinor << "\n";
      break;
    default:
      out << "Verdict:          the wizard would refuse it: " << RowOf(end.outcome).words << "\n";
      break;
  }
  return RowOf(end.outcome).exit_status;
}
