// The program: the platform's own serial ports, clock, port map and system
// services, the platform's backend, and the start-up; or one of the service
// tools (--info, --history) in their place.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "app/device_info.h"
#include "app/exit_status.h"
#include "app/program_entry.h"
#include "app/run_program.h"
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
                          DeviceInfoOptions{.port = command_line.front_end.port,
                                            .reinstall = command_line.reinstall,
                                            .live = isatty(STDOUT_FILENO) != 0,
                                            .link_ready =
                                                [&trace](CP04& link) {
                                                  if (trace) trace->Follow(link);
                                                }},
                          std::cout);
  }
  const auto backend = forms::CreateNativeBackend(*clock, command_line.front_end);
  RunProgram(*backend, services, command_line.language, [&](TFormMj& wizard) {
    wizard.SetReinstall(command_line.reinstall);
    if (trace) trace->Follow(wizard.Link);
  });
  return backend->ExitStatus();
}
