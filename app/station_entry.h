#pragma once
// --station from the command line: the ports given, or every port of the
// maker's adapter as adapters come and go, each on a serial layer of its
// own; the output where --info prints; the shift ended by the first and
// second request to end (Ctrl-C, SIGTERM).

#include <cstdint>

#include "app/command_line.h"
#include "app/program_entry.h"
#include "platform/services.h"

// record_history: neither --no-history nor KST90_NO_HISTORY; plain: no
// redrawing in place; language: the run's. Returns the shift's exit status.
int RunStationFromCommandLine(const CommandLine& command_line, const EntryPoint& entry,
                              platform::Services& services, const SerialFactory& another_serial,
                              bool record_history, bool plain, std::int32_t language);
