#pragma once
// The program's command-line options, the same on every platform but for
// --terminal, which only a build with a terminal front end offers.

#include <cstdint>
#include <string>

#include "forms/native_backend.h"
#include "update/update_options.h"

struct CommandLine {
  UpdateOptions update;              // what the update is asked to do, and in which language
  forms::FrontEndOptions front_end;  // the front end, but for the Yes/No answer (update.answer)
  bool help = false;
  bool info = false;        // --info: show the device on --port and stop
  bool history = false;     // --history: print the update history and stop
  bool no_history = false;  // --no-history: the attempts are not recorded
  std::string error;        // what was wrong with the words; empty when nothing was
  bool version = false;     // --version: print the program's version and stop
  bool list_ports = false;  // --list-ports: print every serial port and stop
  // --port given a device path (Linux): the platform names its COM port, so
  // update.port stays 0 until the program's entry has resolved it.
  std::string port_path;
};

// terminal: whether this build has a terminal front end (--terminal).
// An option's value follows it as the next word or after "=" (--port=COM4).
CommandLine ParseCommandLine(int argc, const char* const* argv, bool terminal = true);

// The help: every option, the environment, the history's location and
// every exit status. The guides and the manual page are made from it.
// terminal: as for ParseCommandLine; it also tells Linux from Windows.
std::string Usage(bool terminal = true);
