#include "service/station_tally.h"

#include <algorithm>

#include "update/outcome_table.h"

UnitKind KindOf(Outcome outcome) {
  if (outcome == Outcome::Updated) return UnitKind::Updated;
  if (outcome == Outcome::AlreadyUpdated) return UnitKind::AlreadyUpdated;
  return RowOf(outcome).refusal ? UnitKind::Refused : UnitKind::Failed;
}

void UnitCount::Add(Outcome outcome, double unit_seconds) {
  ++outcomes[outcome];
  ++units;
  seconds += unit_seconds;
  slowest = std::max(slowest, unit_seconds);
}

int UnitCount::Of(UnitKind kind) const {
  int count = 0;
  for (const auto& [outcome, n] : outcomes) {
    if (KindOf(outcome) == kind) count += n;
  }
  return count;
}

double UnitCount::PerHour(double shift_seconds) const {
  return shift_seconds > 0 ? units * 3600.0 / shift_seconds : 0;
}

void StationTally::Add(int port, Outcome outcome, double unit_seconds) {
  ports_[port].Add(outcome, unit_seconds);
  total_.Add(outcome, unit_seconds);
  if (KindOf(outcome) == UnitKind::Failed && !first_failure_)
    first_failure_ = RowOf(outcome).exit_status;
}
