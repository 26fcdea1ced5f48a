#pragma once
// The program's command-line options, the same on every platform but for
// --terminal, which only a build with a terminal front end offers.

#include <cstdint>
#include <string>

#include "forms/native_backend.h"

struct CommandLine {
  forms::FrontEndOptions front_end;
  int port = 0;                // --port: COM number to pick and start the update on; 0 for none
  std::int32_t language = -1;  // --lang: 0 French, 1 English; -1 keeps the settings file's
  std::int32_t programming_rate = 0;  // --fast, --baud: a loader's line rate; 0 for 9600 in ticks
  bool help = false;
  bool reinstall = false;   // --reinstall: a device with 3.5 may be programmed again
  std::string trace;        // --trace FILE: every byte to FILE; empty for none
  bool info = false;        // --info: show the device on --port and stop
  bool history = false;     // --history: print the update history and stop
  bool no_history = false;  // --no-history: the attempts are not recorded
  std::string error;        // what was wrong with the words; empty when nothing was
};

// terminal: whether this build has a terminal front end (--terminal).
// An option's value follows it as the next word or after "=" (--port=COM4).
CommandLine ParseCommandLine(int argc, const char* const* argv, bool terminal = true);

// The help: every option, the environment, the history's location and
// every exit status. The guides and the manual page are made from it.
// terminal: as for ParseCommandLine; it also tells Linux from Windows.
std::string Usage(bool terminal = true);
