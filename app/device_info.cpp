#include "app/device_info.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/exit_status.h"
#include "app/outcome_names.h"
#include "app/printable_text.h"
#include "link/result_names.h"
#include "wizard/device_check.h"
#include "wizard/update_observer.h"

namespace {

// What the device told, as far as the session got.
struct InfoReading {
  char identity[4] = {};
  std::int32_t variant = 0;
  std::uint32_t serial = 0;
  unsigned major = 0;
  unsigned minor = 0;
  bool identity_read = false, variant_read = false, serial_read = false, version_read = false;
};

// How the power-on wait ended.
struct PowerOnResult {
  std::int32_t code = kLinkNoReply;  // the last attempt's
  bool port_refused = false;         // the port could not be opened: the wait stopped there
};

// The power-on wait of step 7: the same ticks and the same wake-up attempts,
// except that a port that cannot be opened ends it at once, since waiting
// cannot change that.
PowerOnResult WaitForPowerOn(CP04& link, platform::Clock& clock, bool live, std::ostream& out,
                             const std::function<bool()>& interrupted) {
  PowerOnResult result;
  std::uint32_t next = clock.GetTickCount();
  for (int tick = 1; tick <= kPowerOnTicks && !interrupted(); ++tick) {
    if (!link.IsOpen()) {
      if (const std::int32_t code = link.Open(); code != kLinkOk) {
        if (live && tick > 1) out << "\n";
        link.Close();
        return {code, true};
      }
    }
    next += interval_ms::kPowerOn;
    const std::uint32_t now = clock.GetTickCount();
    if (static_cast<std::int32_t>(next - now) > 0) clock.Sleep(next - now);
    result.code = link.Connect(kConnectSeconds);
    if (result.code == kLinkOk) {
      if (live && tick > 1) out << "\n";  // ends the countdown's line
      return result;
    }
    char line[96];
    std::snprintf(line, sizeof line, "Switch the %s on: %.1f s left", CP04::DeviceName(),
                  (kPowerOnTicks - tick) * (interval_ms::kPowerOn / 1000.0));
    out << (live ? "\r" : "") << line << (live ? "" : "\n") << std::flush;
  }
  if (live) out << "\n";
  link.Close();
  return result;
}

// Reads what the device check reads, in its order; the code of the first
// exchange that failed, or kLinkOk.
// Stops early, with kLinkOk, when interrupted.
std::int32_t ReadDevice(CP04& link, InfoReading& reading,
                        const std::function<bool()>& interrupted) {
  if (const std::int32_t code = link.CheckIdentity(reading.identity); code != kLinkOk) {
    reading.identity_read = code == kLinkWrongIdentity;
    return code == kLinkWrongIdentity ? kLinkOk : code;
  }
  reading.identity_read = true;
  if (interrupted()) return kLinkOk;
  if (link.ReadVariant(reading.variant) != kLinkOk) return link.LastResult();
  reading.variant_read = true;
  if (interrupted()) return kLinkOk;
  if (link.ReadSerialNumber(reading.serial) != kLinkOk) return link.LastResult();
  reading.serial_read = true;
  if (interrupted()) return kLinkOk;
  if (link.ReadVersion(reading.major, reading.minor) != kLinkOk) return link.LastResult();
  reading.version_read = true;
  return kLinkOk;
}

// The first refusal in the device check's order, if any.
std::optional<std::uintptr_t> Refusal(const InfoReading& reading, bool wrong_device,
                                      bool reinstall) {
  if (wrong_device) return REJECT_WRONG_DEVICE;
  if (ImageForVariant(reading.variant) == nullptr) return REJECT_VARIANT;
  if (!SerialNumberAccepted(reading.serial)) return REJECT_SERIAL_NUMBER;
  return VersionRefusal(reading.major, reading.minor, reinstall);
}

void PrintReading(const InfoReading& reading, bool wrong_device, std::ostream& out) {
  const auto field = [&out](const char* name, const std::string& value) {
    char head[32];
    std::snprintf(head, sizeof head, "%-18s", name);
    out << head << value << "\n";
  };
  if (reading.identity_read) {
    // The identity is the device's to choose: printed safe for a terminal.
    field("Model:", std::string(wrong_device ? "not a " : "") + CP04::DeviceName() + " (loader " +
                        PrintableText(reading.identity) + ")");
  }
  if (reading.variant_read) {
    field("Variant:", std::to_string(reading.variant));
    const char* image = ImageName(reading.variant);
    field("Image:", image != nullptr ? image : "none for this variant");
  }
  if (reading.serial_read) field("Serial number:", std::to_string(reading.serial));
  if (reading.version_read) {
    field("Firmware version:", std::to_string(reading.major) + "." + std::to_string(reading.minor));
  }
}

}  // namespace

int ShowDeviceInfo(platform::Services& services, const DeviceInfoOptions& options,
                   std::ostream& out) {
  CP04 link(services.serial, services.clock);
  if (options.link_ready) options.link_ready(link);
  link.SetPort(options.port);

  const std::function<bool()> interrupted = [&options] {
    return options.interrupted && options.interrupted();
  };
  const auto report_interruption = [&out] {
    out << "Verdict:          interrupted before the device was read whole\n";
    return kExitQuit;
  };
  if (const PowerOnResult power_on =
          WaitForPowerOn(link, services.clock, options.live, out, interrupted);
      power_on.code != kLinkOk) {
    if (interrupted()) return report_interruption();
    if (power_on.port_refused) {
      out << "COM" << options.port << ": " << DescribeResult(power_on.code) << "\n";
    } else if (power_on.code != kLinkNoReply) {
      out << "Connect: " << DescribeResult(power_on.code) << "\n";
    }
    // What stood in the way, as far as the system can tell: also for a port
    // that opened, which another program may be reading as well.
    const std::uint32_t error =
        power_on.port_refused ? static_cast<std::uint32_t>(power_on.code) : 0;
    if (const std::string advice = services.system.PortAdvice(options.port, error); !advice.empty())
      out << advice << "\n";
    out << (power_on.port_refused
                ? "Verdict:          the port could not be opened\n"
                : "Verdict:          the device did not answer within the power-on wait\n");
    return kExitPowerOnTimeout;
  }
  InfoReading reading;
  const std::int32_t failure = ReadDevice(link, reading, interrupted);
  const bool wrong_device = link.LastResult() == kLinkWrongIdentity;
  const LinkOperation failed_operation = link.Operation();
  link.Disconnect();  // as the wizard ends a session: nothing written to the device
  if (interrupted()) return report_interruption();

  PrintReading(reading, wrong_device, out);
  if (failure != kLinkOk) {
    out << "Verdict:          transmission failure: " << Describe(failed_operation) << ": "
        << DescribeResult(failure) << "\n";
    return kExitTransmissionFailure;
  }
  if (const auto refusal = Refusal(reading, wrong_device, options.reinstall)) {
    out << "Verdict:          the wizard would refuse it: "
        << RefusalName(*refusal, reading.major, reading.minor) << "\n";
    return ExitStatusOf(AttemptEnd{.outcome = AttemptOutcome::Refused, .reject_reason = *refusal});
  }
  out << "Verdict:          the wizard would update it to " << kInstalledMajor << "."
      << kInstalledMinor << "\n";
  return kExitUpdated;
}
