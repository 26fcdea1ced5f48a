#pragma once
// Time as the link and the user interface see it: a millisecond tick counter
// that wraps after 2^32 - 1, a finer monotonic reading for the link's reply
// timing, and a way to suspend the calling thread.

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, modulo 2^32. Loops that poll it
  // (a transfer's budget) need a virtual clock to let time pass on each call.
  virtual std::uint32_t GetTickCount() = 0;
  // Microseconds since an arbitrary start, never going back and never
  // wrapping. The tick counter's millisecond is too coarse to tell a reply
  // from a byte that came a character time before it.
  virtual std::uint64_t Microseconds() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  // Returns once milliseconds have passed since the tick start, asleep
  // meanwhile rather than reading the counter in a loop. Elapsed time, not
  // an end tick, so the wait survives the counter's wrap.
  virtual void SleepSince(std::uint32_t start, std::uint32_t milliseconds) {
    for (std::uint32_t elapsed = GetTickCount() - start; elapsed < milliseconds;
         elapsed = GetTickCount() - start) {
      Sleep(milliseconds - elapsed);
    }
  }
};

// A clock whose time passes only when told to, as in a simulation: the
// headless and terminal backends read it without letting time pass and move
// it on to the next tick themselves.
class ManualClock : public Clock {
 public:
  // The current time, without letting any pass.
  virtual std::uint32_t Now() const = 0;
  virtual void Advance(std::uint32_t milliseconds) = 0;
};

}  // namespace platform
