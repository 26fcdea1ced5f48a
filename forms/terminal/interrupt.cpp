#include "forms/terminal/interrupt.h"

#include <atomic>
#include <csignal>

namespace forms {
namespace {

// A signal handler may safely do little more than set a lock-free atomic
// flag; an atomic, not a volatile sig_atomic_t, because a station's port
// threads read it while the handler runs on the main thread. File-local:
// only the watch and the readers below touch it.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> signal_seen = 0;
std::atomic<int> output_lost = 0;

extern "C" void NoteSignal(int signal) {
  if (signal == SIGPIPE) {
    output_lost = 1;
  } else {
    ++signal_seen;
  }
}

}  // namespace

InterruptWatch::InterruptWatch() {
  signal_seen = 0;
  output_lost = 0;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes on the serial line go on; poll() still returns EINTR.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

InterruptWatch::~InterruptWatch() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  signal_seen = 0;
  output_lost = 0;
}

bool Interrupted() {
  return signal_seen != 0;
}

int Interruptions() {
  return signal_seen;
}

bool OutputLost() {
  return output_lost != 0;
}

}  // namespace forms
