#pragma once
// Start-up from the command line; the system's entry point (main, WinMain)
// calls it with the words and with how its platform shows the usage.
// Returns the exit status (app/exit_status.h).

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/services.h"

struct EntryPoint {
  bool terminal = false;  // the build has a terminal front end: --terminal is offered
  // Shows the usage (--help), or a command-line error followed by it.
  std::function<void(const std::string& text, bool error)> show_usage;
};

// On the platform's own serial ports, clock, port map and system services.
int ProgramEntry(int argc, const char* const* argv, const EntryPoint& entry);
// On the given ones; front_end_clock times the front end and what the
// driver waits for.
int ProgramEntry(int argc, const char* const* argv, const EntryPoint& entry,
                 platform::Services& services, platform::Clock& front_end_clock);
