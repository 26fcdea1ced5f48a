#pragma once
// Ending a terminal run on SIGINT, SIGTERM or SIGHUP, or SIGPIPE when the
// output has gone: the handler only notes the signal; the loop sees the
// note, ends the run in order and so restores the terminal on its way out.
// A lost output is noted apart: an update under way is not cut short for it.

#include <signal.h>

#include <array>

namespace forms {

// Installs the handlers for as long as it lives, then puts back the previous ones.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  std::array<struct sigaction, kSignals.size()> previous_{};
};

// Whether SIGINT, SIGTERM or SIGHUP arrived while a watch is installed.
bool Interrupted();
// How many of them did: a station's shift ends in two steps.
int Interruptions();
// Whether SIGPIPE did.
bool OutputLost();

}  // namespace forms
