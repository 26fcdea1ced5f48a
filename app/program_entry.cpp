#include "app/program_entry.h"

#include <fstream>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "app/device_info.h"
#include "app/exit_status.h"
#include "app/run_program.h"
#include "app/service_report.h"
#include "app/update_history.h"
#include "app/wizard_driver.h"
#include "forms/native_backend.h"
#include "link/serial_trace.h"
#include "wizard/Tformmj.h"

int ProgramEntry(int argc, const char* const* argv, const EntryPoint& entry,
                 platform::Services& services, platform::Clock& front_end_clock) {
  const CommandLine command_line = ParseCommandLine(argc, argv, entry.terminal);
  if (command_line.help) {
    entry.show_usage(Usage(entry.terminal), false);
    return kExitUpdated;
  }
  if (!command_line.error.empty()) {
    entry.show_usage(
        std::string(kApplicationTitle) + ": " + command_line.error + "\n" + Usage(entry.terminal),
        true);
    return kExitStartUpError;
  }
  if (command_line.history) {
    const auto report = entry.open_report();
    const int status = PrintHistory(services.system, report->Stream(), report->Stream());
    report->Finished(status != kExitUpdated);
    return status;
  }

  // The trace sits between the link and the port, and names each byte by the
  // operation of the link it follows.
  std::ofstream trace_file;
  std::optional<SerialTrace> trace;
  if (!command_line.trace.empty()) {
    trace_file.open(command_line.trace, std::ios::out | std::ios::trunc);
    if (!trace_file) {
      entry.show_usage(std::string(kApplicationTitle) + ": cannot write the trace to " +
                           command_line.trace + "\n",
                       true);
      return kExitStartUpError;
    }
    trace.emplace(services.serial, services.clock, trace_file);
  }
  platform::Services traced{trace ? static_cast<platform::SerialApi&>(*trace) : services.serial,
                            services.clock, services.port_map, services.system};

  if (command_line.info) {
    const auto report = entry.open_report();
    const int status = ShowDeviceInfo(traced,
                                      DeviceInfoOptions{.port = command_line.port,
                                                        .reinstall = command_line.reinstall,
                                                        .live = report->Live(),
                                                        .link_ready =
                                                            [&trace](CP04& link) {
                                                              if (trace) trace->Follow(link);
                                                            }},
                                      report->Stream());
    report->Finished(status != kExitUpdated);
    return status;
  }

  WizardDriver driver(command_line.port, front_end_clock, std::cerr);
  ServiceReport service_report(driver, services.clock, services.system, std::cerr);
  forms::FrontEndOptions front_end = command_line.front_end;
  front_end.driver = &service_report;
  const auto backend = forms::CreateNativeBackend(front_end_clock, front_end);
  if (std::ostream* text_output = backend->TextOutput()) service_report.SetNotices(*text_output);
  RunProgram(*backend, traced, command_line.language, &service_report,
             command_line.programming_rate, [&](TFormMj& wizard) {
               wizard.SetReinstall(command_line.reinstall);
               if (trace) trace->Follow(wizard.Link);
             });
  return driver.ExitStatus();
}
