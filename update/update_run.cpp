#include "update/update_run.h"

AttemptEnd RunAttempt(UpdateEngine& engine, platform::Clock& clock, std::int32_t port,
                      const std::function<bool()>& interrupted) {
  const auto cut_short = [&] {
    if (!interrupted || !interrupted()) return false;
    engine.CutShort();
    engine.EndSession();
    return true;
  };
  // As the wizard's timer: each step due its pace after the last began, at
  // once when the last took longer. Asked before and after each wait, so
  // that an interruption is heard within a step.
  std::uint32_t step_start = clock.GetTickCount();
  for (Pace pace = engine.BeginAttempt(port); !pace.ended; pace = engine.Step()) {
    if (cut_short()) break;
    clock.SleepSince(step_start, pace.next_ms);
    if (cut_short()) break;
    step_start = clock.GetTickCount();
  }
  return *engine.Ending();
}
