#pragma once
// The options answered before anything else runs: --version and
// --list-ports print where --info prints and stop, and a --port device
// path (Linux) becomes the COM number the platform's naming rule gives it.

#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/program_entry.h"
#include "platform/services.h"

// The exit status when the run ends here; otherwise nullopt, with every
// device path of command_line.port_paths resolved into command_line.ports
// (and update.port). unattended: as for EntryPoint::show_usage.
std::optional<int> RunEarlyOptions(CommandLine& command_line, const EntryPoint& entry,
                                   platform::Services& services, bool unattended);

// The program's name and the project's version, as --version prints them.
std::string VersionText();
