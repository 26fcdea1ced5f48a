// The program: the platform's own serial ports, clock, port map and system
// services, the platform's backend with the program's driver, and the
// start-up; the driver says how the run ended. Or one of the service tools
// (--info, --history) in the wizard's place.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "app/device_info.h"
#include "app/exit_status.h"
#include "app/program_entry.h"
#include "app/run_program.h"
#include "app/service_report.h"
#include "app/update_history.h"
#include "app/wizard_driver.h"
#include "forms/native_backend.h"
#include "link/serial_trace.h"
#include "platform/native_clock.h"
#include "platform/native_port_map.h"
#include "platform/native_serial.h"
#include "platform/native_system_services.h"
#include "wizard/Tformmj.h"

int ProgramEntry(int argc, char** argv) {
  const CommandLine command_line = ParseCommandLine(argc, argv);
  if (command_line.help) {
    std::cout << Usage();
    return kExitUpdated;
  }
  if (!command_line.error.empty()) {
    std::cerr << kApplicationTitle << ": " << command_line.error << "\n" << Usage();
    return kExitStartUpError;
  }
  const auto clock = platform::CreateNativeClock();
  const auto native_serial = platform::CreateNativeSerial();
  const auto port_map = platform::CreateNativePortMap();
  const auto system = platform::CreateNativeSystemServices();
  if (command_line.history) return PrintHistory(*system, std::cout, std::cerr);

  std::ofstream trace_file;
  std::optional<SerialTrace> trace;
  if (!command_line.trace.empty()) {
    trace_file.open(command_line.trace, std::ios::out | std::ios::trunc);
    if (!trace_file) {
      std::cerr << kApplicationTitle << ": cannot write the trace to " << command_line.trace
                << "\n";
      return kExitStartUpError;
    }
    trace.emplace(*native_serial, *clock, trace_file);
  }
  platform::SerialApi& serial = trace ? static_cast<platform::SerialApi&>(*trace) : *native_serial;
  platform::Services services{serial, *clock, *port_map, *system};

  if (command_line.info) {
    return ShowDeviceInfo(services,
                          DeviceInfoOptions{.port = command_line.port,
                                            .reinstall = command_line.reinstall,
                                            .live = isatty(STDOUT_FILENO) != 0,
                                            .link_ready =
                                                [&trace](CP04& link) {
                                                  if (trace) trace->Follow(link);
                                                }},
                          std::cout);
  }
  WizardDriver driver(command_line.port, *clock, std::cerr);
  ServiceReport report(driver, *clock, *system, std::cerr);
  forms::FrontEndOptions front_end = command_line.front_end;
  front_end.driver = &report;
  const auto backend = forms::CreateNativeBackend(*clock, front_end);
  RunProgram(*backend, services, command_line.language, &report, [&](TFormMj& wizard) {
    wizard.SetReinstall(command_line.reinstall);
    if (trace) trace->Follow(wizard.Link);
  });
  return driver.ExitStatus();
}
