#include "forms/progress_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace forms {
namespace {

// An update at 9600 baud: 2000 rows in 35 s, the bar one row ahead, and a
// bar that a peer re-tells when the pace says a held position is due.
TEST(ProgressPaceTest, ARowByRowUpdateIsToldEveryPercentAtMostFourTimesASecond) {
  ProgressPace pace;
  constexpr int kRows = 2000;
  std::vector<std::int64_t> told_at;
  std::vector<int> told_percent;
  int position = 0;
  const auto tell = [&](std::int64_t now) {
    if (!pace.Tell(0, kRows, position, now)) return;
    told_at.push_back(now);
    told_percent.push_back(ProgressPace::Percent(0, kRows, position));
  };
  std::int64_t now = 0;
  for (int row = 0; row <= kRows; ++row, now += 35000 / kRows) {
    if (const auto due = pace.HeldUntil(); due && *due <= now) tell(*due);
    position = row;
    tell(now);
  }
  for (; pace.HeldUntil(); now += 10) {
    if (*pace.HeldUntil() <= now) tell(*pace.HeldUntil());
  }

  ASSERT_FALSE(told_percent.empty());
  EXPECT_EQ(told_percent.front(), 0);
  EXPECT_EQ(told_percent.back(), 100) << "the end is told, though it came within the quarter";
  for (std::size_t i = 1; i < told_at.size(); ++i) {
    EXPECT_GE(told_at[i] - told_at[i - 1], ProgressPace::kMinGapMs);
    EXPECT_GT(told_percent[i], told_percent[i - 1]) << "each told percent is new";
  }
  // At 57 rows a second a percent passes every 0.35 s: each is told.
  EXPECT_GE(told_percent.size(), 90U);
}

TEST(ProgressPaceTest, AHeldPositionThatReturnsToTheToldPercentIsNotDue) {
  ProgressPace pace;
  EXPECT_TRUE(pace.Tell(0, 100, 10, 0));
  EXPECT_FALSE(pace.Tell(0, 100, 11, 100));
  EXPECT_EQ(pace.HeldUntil(), ProgressPace::kMinGapMs);
  EXPECT_FALSE(pace.Tell(0, 100, 10, 150));  // a new range or a step back
  EXPECT_FALSE(pace.HeldUntil());
  EXPECT_TRUE(pace.Tell(0, 50, 10, 300)) << "a new range makes a new percent, told";
}

}  // namespace
}  // namespace forms
