/*
 * Measures loop holds by swapping the default main context's poll function for Poll. Poll times
 * the span from the end of one wait to the start of the next and reports the longest span in each
 * 100 ms window. The poll function takes no user data, so the active measure is found through
 * measuring, one per thread. The destructor puts the system poll back.
 */
#include "forms/gtk/loop_hold.h"

#include <cstdio>
#include <cstdlib>

namespace forms::gtk {

namespace {

constexpr std::chrono::milliseconds kWindow{100};

// GLib's poll function has no data of its own: the measure in place.
thread_local LoopHold* measuring = nullptr;

double SecondsOf(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

std::unique_ptr<LoopHold> LoopHold::FromEnvironment() {
  // A second measure on the same thread is refused, because it would replace the first one's poll
  // function.
  if (std::getenv("KST90_LOOP_HOLD") == nullptr || measuring != nullptr) return nullptr;
  return std::unique_ptr<LoopHold>(new LoopHold());
}

LoopHold::LoopHold()
    : system_poll_(g_main_context_get_poll_func(nullptr)),
      woke_(Clock::now()),
      window_start_(woke_) {
  measuring = this;
  g_main_context_set_poll_func(nullptr, Poll);
}

LoopHold::~LoopHold() {
  g_main_context_set_poll_func(nullptr, system_poll_);
  measuring = nullptr;
}

gint LoopHold::Poll(GPollFD* fds, guint count, gint timeout_ms) {
  measuring->Held(Clock::now());
  const gint ready = measuring->system_poll_(fds, count, timeout_ms);
  measuring->woke_ = Clock::now();
  return ready;
}

void LoopHold::Held(Clock::time_point until) {
  const Clock::duration held = until - woke_;
  // Windows are only checked as a wait begins. When a hold ends past the 100 ms mark, it counts in
  // the new window and not in the old one.
  if (until - window_start_ >= kWindow) {
    if (longest_ > Clock::duration::zero()) {
      std::fprintf(stderr, "loop held %.3f ms at %.6f s\n", SecondsOf(longest_) * 1000,
                   SecondsOf(longest_start_.time_since_epoch()));
      std::fflush(stderr);
    }
    window_start_ = until;
    longest_ = Clock::duration::zero();
  }
  if (held > longest_) {
    longest_ = held;
    longest_start_ = woke_;
  }
}

}  // namespace forms::gtk
