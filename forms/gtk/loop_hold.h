#pragma once
// How long the window's loop is held between two waits for events, that is
// how long a screen reader's request or a key waits at worst: measured only
// when KST90_LOOP_HOLD is set in the environment (for kst90-bench), and then
// the longest hold of each tenth of a second in which the loop ran is
// written to the standard error as
//   loop held 3.214 ms at 1234.567890 s
// (when that hold began, on the steady clock). Unset, nothing changes.

#include <chrono>
#include <memory>

#include <glib.h>

namespace forms::gtk {

class LoopHold {
 public:
  // A measure of the default main context, or null when not asked for.
  static std::unique_ptr<LoopHold> FromEnvironment();
  ~LoopHold();
  LoopHold(const LoopHold&) = delete;
  LoopHold& operator=(const LoopHold&) = delete;

 private:
  using Clock = std::chrono::steady_clock;
  LoopHold();
  static gint Poll(GPollFD* fds, guint count, gint timeout_ms);
  void Held(Clock::time_point until);

  GPollFunc system_poll_;
  Clock::time_point woke_;  // when the last wait ended
  Clock::time_point window_start_;
  Clock::duration longest_{};  // in the current tenth of a second
  Clock::time_point longest_start_;
};

}  // namespace forms::gtk
