/*
 * Handles the options that end the run before any update starts, and turns --port device paths
 * into COM numbers. --version and --list-ports print through the entry's report and return their
 * status. Otherwise each path in port_paths is resolved through the platform, checked against the
 * other ports, and written back into ports at the same place. Returning nullopt means the run goes
 * on, with ports and update.port ready to use.
 */
#include "app/early_options.h"

#include <algorithm>
#include <string>

#include "app/run_program.h"
#include "platform/printable_text.h"
#include "service/port_list.h"
#include "update/exit_status.h"
#include "update/firmware_images.h"

std::string VersionText() {
  return std::string(kApplicationTitle) + " " + KST_VERSION;
}

std::optional<int> RunEarlyOptions(CommandLine& command_line, const EntryPoint& entry,
                                   platform::Services& services, bool unattended) {
  if (command_line.version) {
    const auto report = entry.open_report();
    report->Stream() << VersionText() << "\n"
                     << "Image A (variants 1 to 3), SHA-256: " << FirmwareSha256A << "\n"
                     << "Image B (variant 4), SHA-256: " << FirmwareSha256B << "\n";
    // Finished is told whether the run failed; printing the version never does.
    report->Finished(false);
    return kExitShown;
  }
  if (command_line.list_ports) {
    const auto report = entry.open_report();
    const int status = PrintPortList(services.port_map, services.system, report->Stream());
    // Any status from PrintPortList other than kExitShown is reported as a failure.
    report->Finished(status != kExitShown);
    return status;
  }
  // ports and port_paths run in parallel, so index i names the same --port in both.
  for (std::size_t i = 0; i < command_line.ports.size(); ++i) {
    const std::string& path = command_line.port_paths[i];
    // An empty path means ports[i] already holds a COM number given by name.
    if (path.empty()) continue;
    const auto port = services.system.ComForDevicePath(path);
    std::string error;
    if (!port) {
      error = "--port " + PrintableText(path) + ": no COM port names this device";
    } else if (std::find(command_line.ports.begin(), command_line.ports.end(), *port) !=
               command_line.ports.end()) {
      error = "--port " + PrintableText(path) + ": COM" + std::to_string(*port) + " is given twice";
    }
    if (!error.empty()) {
      // The first bad path ends the run, and any later paths stay unresolved.
      entry.show_usage(std::string(kApplicationTitle) + ": " + error + "\n", true, unattended);
      return kExitStartUpError;
    }
    command_line.ports[i] = *port;
  }
  if (!command_line.ports.empty()) command_line.update.port = command_line.ports.front();
  return std::nullopt;
}
