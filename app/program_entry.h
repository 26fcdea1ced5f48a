#pragma once
// Start-up from the command line; the system's entry point (main, WinMain)
// calls it with the words and with how its platform shows the usage.
// Returns the exit status (update/exit_status.h).

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "platform/services.h"

// Where --info and --history print: text shown as it goes where the
// platform can, otherwise all of it once they have finished.
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  virtual std::ostream& Stream() = 0;
  // A terminal, where the power-on countdown is redrawn in place.
  virtual bool Live() const = 0;
  // The terminal's width in columns, 0 where there is no limit (a file, a pipe).
  virtual std::size_t Width() const { return 0; }
  // All is printed; error: the text ends on a failure.
  virtual void Finished(bool error) = 0;
  // The run was asked to end (a signal) since the output was opened.
  virtual bool Interrupted() const { return false; }
  // How many times it was asked: a station ends its shift in two steps.
  virtual int Interruptions() const { return Interrupted() ? 1 : 0; }
  // Standard error is a terminal, where a station's table may be drawn
  // while its JSON goes to a pipe.
  virtual bool ErrorsLive() const { return false; }
  // The terminal's width in columns; 80 when it does not tell.
  virtual std::size_t Columns() const { return 80; }
};

struct EntryPoint {
  bool terminal = false;  // the build has a terminal front end: --terminal is offered
  // Shows the usage (--help), or a command-line error followed by it.
  // unattended: --yes or --no was given, so nobody may be there to read it
  // and nothing may wait for them.
  std::function<void(const std::string& text, bool error, bool unattended)> show_usage;
  // Opens the output of --info and --history.
  std::function<std::unique_ptr<ReportOutput>()> open_report;
};

// On the platform's own serial ports, clock, port map and system services.
int ProgramEntry(int argc, const char* const* argv, const EntryPoint& entry);
// A serial layer of its own for each further port of a batch.
using SerialFactory = std::function<std::unique_ptr<platform::SerialApi>()>;

// On the given ones; front_end_clock times the front end and what the
// driver waits for; another_serial, when there is one, lets several ports
// be updated at once.
int ProgramEntry(int argc, const char* const* argv, const EntryPoint& entry,
                 platform::Services& services, platform::Clock& front_end_clock,
                 const SerialFactory& another_serial = {});
