#pragma once
// The program's command-line options, the same on every platform but for
// --terminal, which only a build with a terminal front end offers.

#include <cstdint>
#include <string>
#include <vector>

#include "forms/native_backend.h"
#include "update/update_options.h"

struct CommandLine {
  UpdateOptions update;              // what the update is asked to do
  forms::FrontEndOptions front_end;  // the front end, but for the Yes/No answer (answer)
  std::int32_t language = -1;        // --lang: 0 French, 1 English; -1 keeps the settings file's
  enum class Answer { Ask, Yes, No };
  Answer answer = Answer::Ask;  // --yes, --no: given to every Yes/No box without asking
  std::string trace;            // --trace FILE: every byte to FILE; empty for none
  bool help = false;
  bool info = false;     // --info: show the device on --port and stop
  bool history = false;  // --history: print the update history and stop
  // With --history: --columns (keys joined by commas), --serial, --since
  // YYYY-MM-DD, --failed; --json prints the rows as JSON.
  std::string history_columns;
  std::string history_serial;
  std::string history_since;
  bool history_failed = false;
  bool no_history = false;  // --no-history: the attempts are not recorded
  // Every --port, in order; update.port is the first. A device path (Linux)
  // holds 0 here and its path in port_paths, at the same place, until the
  // program's entry has resolved it: only the platform knows its COM port.
  std::vector<int> ports;
  std::vector<std::string> port_paths;  // as long as ports; empty for a COM name
  bool all_adapters = false;            // --all-adapters: every port behind the maker's adapter
  bool json = false;                    // --json: a JSON line per event on standard output
  bool quiet = false;                   // --quiet: only the summary lines
  bool version = false;                 // --version: print the program's version and stop
  bool list_ports = false;              // --list-ports: print every serial port and stop
  bool station = false;                 // --station: device after device until ended
  bool no_verify = false;               // --no-verify: a station's units not read back
  std::string station_id;               // --station-id: named in the shift report
  std::string operator_name;            // --operator: named in the shift report
  std::string report;                   // --report: the shift report's file
  std::string error;                    // what was wrong with the words; empty when nothing was

  // The receipts' PostgreSQL server, each a connection URI whose password
  // is never given here (libpq's password file or environment hold it).
  std::string receipts_to;    // --receipts-to URI: every attempt's receipt also sent there
  std::string receipts_init;  // --receipts-init URI: create or update its tables, and stop
  std::string receipts_from;  // --history --receipts-from URI: the auditor's questions

  // Several devices at once, or output for scripts: the update runs without
  // the wizard's screens, one per port.
  bool Batch() const {
    return !station && !history && (ports.size() > 1 || all_adapters || json || quiet);
  }
};

// terminal: whether this build has a terminal front end (--terminal).
// An option's value follows it as the next word or after "=" (--port=COM4).
CommandLine ParseCommandLine(int argc, const char* const* argv, bool terminal = true);

// Every option's name as the words give it ("--port", "-h"); terminal: as
// for ParseCommandLine.
std::vector<std::string> AcceptedOptions(bool terminal = true);

// The help: every option, the environment, the history's location and
// every exit status. The guides and the manual page are made from it.
// terminal: as for ParseCommandLine; it also tells Linux from Windows.
std::string Usage(bool terminal = true);
