/*
 * Decides when a progress bar's whole percent is told: a new percent is told unless the last one
 * was told less than kMinGapMs ago, and in that case HeldUntil gives the moment to ask again.
 */
#include "forms/progress_pace.h"

namespace forms {

int ProgressPace::Percent(int min, int max, int position) {
  if (max <= min) return 0;
  return static_cast<int>(100LL * (position - min) / (max - min));
}

bool ProgressPace::Tell(int min, int max, int position, std::int64_t now_ms) {
  const int percent = Percent(min, max, position);
  if (told_percent_ == percent) {
    held_until_.reset();
    return false;
  }
  if (told_percent_ && now_ms - told_at_ms_ < kMinGapMs) {
    held_until_ = told_at_ms_ + kMinGapMs;
    return false;
  }
  told_percent_ = percent;
  told_at_ms_ = now_ms;
  held_until_.reset();
  return true;
}

}  // namespace forms
