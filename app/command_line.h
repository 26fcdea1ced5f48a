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
  std::string error;  // what was wrong with the words; empty when nothing was
};

// terminal: whether this build has a terminal front end (--terminal).
CommandLine ParseCommandLine(int argc, const char* const* argv, bool terminal = true);

// The options, one a line, for --help and after an error.
std::string Usage(bool terminal = true);
