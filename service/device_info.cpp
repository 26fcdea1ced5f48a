#include "service/device_info.h"

#include <cstdio>
#include <optional>
#include <string>

#include "link/result_names.h"
#include "service/printable_text.h"
#include "update/device_check.h"
#include "update/power_on_wait.h"
#include "update/update_engine.h"
#include "wizard/outcome_table.h"

namespace {

// How the power-on wait ended.
struct PowerOn {
  Stage stage = Stage::Waiting;  // Passed: the device answered
  bool port_refused = false;     // the port could not be opened: the wait stopped there
};

// The power-on wait, one engine tick every kPowerOnTickMs, the countdown in
// the wait's own seconds.
PowerOn WaitForPowerOn(UpdateEngine& engine, platform::Clock& clock, bool live, std::ostream& out,
                       const std::function<bool()>& interrupted) {
  PowerOn result;
  int lines = 0;  // of the countdown
  std::uint32_t next = clock.GetTickCount();
  while (result.stage == Stage::Waiting && !interrupted()) {
    if (engine.OpenPort() == Stage::Ended) {
      result = {Stage::Ended, true};
      break;
    }
    next += kPowerOnTickMs;
    const std::uint32_t now = clock.GetTickCount();
    if (static_cast<std::int32_t>(next - now) > 0) clock.Sleep(next - now);
    result.stage = engine.PowerOnTick();
    if (result.stage == Stage::Passed) break;
    char line[96];
    std::snprintf(line, sizeof line, "Switch the %s on: %.1f s left", CP04::DeviceName(),
                  (kPowerOnTicks - engine.PowerOnTicks()) * (kPowerOnTickMs / 1000.0));
    out << (live ? "\r" : "") << line << (live ? "" : "\n") << std::flush;
    ++lines;
  }
  if (live && lines > 0) out << "\n";  // ends the countdown's line
  return result;
}

// Every reading of the device check, in its order, also past a refusal, so
// that all of them are shown; the first refusal is the verdict. Stops at a
// wrong identity, a failed exchange or an interruption.
std::optional<Outcome> ReadDevice(UpdateEngine& engine, const std::function<bool()>& interrupted,
                                  bool& failed) {
  std::optional<Outcome> refusal;
  if (engine.CheckIdentity() == Stage::Ended) {
    failed = engine.Ending()->outcome == Outcome::LinkFailure;
    return engine.Ending()->outcome;
  }
  for (Stage (UpdateEngine::*reading)() :
       {&UpdateEngine::ReadVariant, &UpdateEngine::ReadSerialNumber, &UpdateEngine::ReadVersion}) {
    if (interrupted()) break;
    if ((engine.*reading)() != Stage::Ended) continue;
    if (engine.Ending()->outcome == Outcome::LinkFailure) {
      failed = true;
      return Outcome::LinkFailure;
    }
    if (!refusal) refusal = engine.Ending()->outcome;
  }
  return refusal;
}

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
  }
  if (reading.serial_number) field("Serial number:", std::to_string(*reading.serial_number));
  if (reading.version_major && reading.version_minor) {
    field("Firmware version:",
          std::to_string(*reading.version_major) + "." + std::to_string(*reading.version_minor));
  }
}

}  // namespace

int ShowDeviceInfo(platform::Services& services, const DeviceInfoOptions& options,
                   std::ostream& out) {
  CP04 link(services.serial, services.clock);
  if (options.trace != nullptr) options.trace->Follow(link);
  link.SetPort(options.update.port);
  UpdateOptions update = options.update;
  update.end_wait_on_port_failure = true;  // waiting cannot make such a port openable
  UpdateEngine engine(link, update);
  engine.BeginAttempt();

  const std::function<bool()> interrupted = [&options] {
    return options.interrupted && options.interrupted();
  };
  const auto report_interruption = [&out] {
    out << "Verdict:          interrupted before the device was read whole\n";
    return kExitQuit;
  };
  if (const PowerOn power_on =
          WaitForPowerOn(engine, services.clock, options.live, out, interrupted);
      power_on.stage != Stage::Passed) {
    if (interrupted()) {
      link.Close();
      return report_interruption();
    }
    const AttemptEnd& end = *engine.Ending();
    const bool port_refused = power_on.port_refused;
    if (port_refused) {
      out << "COM" << options.update.port << ": " << DescribeResult(end.link_result) << "\n";
    } else if (end.link_result != kLinkNoReply) {
      out << "Connect: " << DescribeResult(end.link_result) << "\n";
    }
    // What stood in the way, as far as the system can tell: also for a port
    // that opened, which another program may be reading as well.
    const std::uint32_t error = port_refused ? static_cast<std::uint32_t>(end.link_result) : 0;
    if (const std::string advice = services.system.PortAdvice(options.update.port, error);
        !advice.empty())
      out << advice << "\n";
    out << (port_refused
                ? "Verdict:          the port could not be opened\n"
                : "Verdict:          the device did not answer within the power-on wait\n");
    return kExitPowerOnTimeout;
  }
  bool failed = false;
  const std::optional<Outcome> verdict = ReadDevice(engine, interrupted, failed);
  const std::optional<AttemptEnd> failure = failed ? engine.Ending() : std::nullopt;
  link.Disconnect();  // as the wizard ends a session: nothing written to the device
  if (interrupted()) return report_interruption();

  PrintReading(engine.Reading(), verdict == Outcome::WrongDevice, out);
  if (failure) {
    out << "Verdict:          transmission failure: " << Describe(failure->operation) << ": "
        << DescribeResult(failure->link_result) << "\n";
    return kExitTransmissionFailure;
  }
  if (verdict) {
    out << "Verdict:          the wizard would refuse it: " << RowOf(*verdict).words << "\n";
    return RowOf(*verdict).exit_status;
  }
  out << "Verdict:          the wizard would update it to " << kInstalledMajor << "."
      << kInstalledMinor << "\n";
  return kExitUpdated;
}
