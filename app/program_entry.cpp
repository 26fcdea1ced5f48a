#include "app/program_entry.h"

#include <iostream>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/run_program.h"
#include "app/wizard_driver.h"
#include "forms/native_backend.h"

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
  WizardDriver driver(command_line.port, front_end_clock, std::cerr);
  forms::FrontEndOptions front_end = command_line.front_end;
  front_end.driver = &driver;
  const auto backend = forms::CreateNativeBackend(front_end_clock, front_end);
  RunProgram(*backend, services, command_line.language, &driver, command_line.programming_rate);
  return driver.ExitStatus();
}
