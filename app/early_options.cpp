#include "app/early_options.h"

#include "app/run_program.h"
#include "service/port_list.h"
#include "service/printable_text.h"
#include "wizard/outcome_table.h"

std::string VersionText() {
  return std::string(kApplicationTitle) + " " + KST_VERSION;
}

std::optional<int> RunEarlyOptions(CommandLine& command_line, const EntryPoint& entry,
                                   platform::Services& services, bool unattended) {
  if (command_line.version) {
    const auto report = entry.open_report();
    report->Stream() << VersionText() << "\n";
    report->Finished(false);
    return kExitUpdated;
  }
  if (command_line.list_ports) {
    const auto report = entry.open_report();
    const int status = PrintPortList(services.port_map, services.system, report->Stream());
    report->Finished(status != kExitUpdated);
    return status;
  }
  if (!command_line.port_path.empty()) {
    const auto port = services.system.ComForDevicePath(command_line.port_path);
    if (!port) {
      entry.show_usage(std::string(kApplicationTitle) + ": --port " +
                           PrintableText(command_line.port_path) +
                           ": no COM port names this device\n",
                       true, unattended);
      return kExitStartUpError;
    }
    command_line.update.port = *port;
  }
  return std::nullopt;
}
