#pragma once
// How often a progress bar's position is worth telling a screen reader: a
// bar that moves with every image row would bury the speech under dozens
// of changes a second. A new whole percent is told, at most every quarter
// second; what is held back meanwhile is told when the quarter has passed.

#include <cstdint>
#include <optional>

namespace forms {

class ProgressPace {
 public:
  static constexpr std::int64_t kMinGapMs = 250;

  // Whether the bar's position, at now_ms on a steady clock, is to be told
  // now; if so it counts as told.
  bool Tell(int min, int max, int position, std::int64_t now_ms);
  // When a position held back by Tell may be told, if one is; asking
  // Tell again then tells the bar's position of that moment.
  std::optional<std::int64_t> HeldUntil() const { return held_until_; }

  static int Percent(int min, int max, int position);

 private:
  std::optional<int> told_percent_;
  std::int64_t told_at_ms_ = 0;
  std::optional<std::int64_t> held_until_;
};

}  // namespace forms
