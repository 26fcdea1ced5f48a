/*
 * Counts a shift's units per port and in total. StationTally::Add feeds each outcome into both
 * UnitCounts, which keep a tally per outcome and derive kinds, rates and yield from it on demand.
 * SerialsSeen decides separately, under its own lock, whether a serial number is a repeat.
 */
#include "service/station_tally.h"

#include <algorithm>

#include "update/outcome_table.h"

UnitKind KindOf(Outcome outcome) {
  if (outcome == Outcome::Updated) return UnitKind::Updated;
  if (outcome == Outcome::AlreadyUpdated) return UnitKind::AlreadyUpdated;
  // Any other outcome is Refused or Failed according to its refusal flag in the outcome table.
  return RowOf(outcome).refusal ? UnitKind::Refused : UnitKind::Failed;
}

void UnitCount::Add(Outcome outcome, double unit_seconds, bool repeat) {
  ++outcomes[outcome];
  ++units;
  const UnitKind kind = KindOf(outcome);
  // Repeats, refusals and already-updated units stay out of the yield. For example, a first
  // attempt updated, a first attempt failed and a repeat updated give 2 programmed and 1 passed,
  // so the yield is 50 %.
  if (repeat) {
    ++repeats;
  } else if (kind == UnitKind::Updated || kind == UnitKind::Failed) {
    ++first_programmed;
    if (kind == UnitKind::Updated) ++first_pass_updated;
  }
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
  // For example, 30 units over 1800 seconds give 60 per hour; no elapsed time gives 0 rather than
  // a division by zero.
  return shift_seconds > 0 ? units * 3600.0 / shift_seconds : 0;
}

double UnitCount::UpdatedPerHour(double shift_seconds) const {
  return shift_seconds > 0 ? Of(UnitKind::Updated) * 3600.0 / shift_seconds : 0;
}

double UnitCount::FirstPassYield() const {
  return first_programmed == 0 ? 0 : 100.0 * first_pass_updated / first_programmed;
}

std::string SerialsSeen::FirstAttempt(const std::string& serial, const std::string& started) {
  if (serial.empty()) return {};
  const std::lock_guard<std::mutex> guard(lock_);
  // try_emplace leaves the first start in place, so every later call for the same serial returns
  // it.
  const auto [at, fresh] = first_.try_emplace(serial, started);
  return fresh ? std::string() : at->second;
}

void StationTally::Add(int port, Outcome outcome, double unit_seconds, bool repeat) {
  ports_[port].Add(outcome, unit_seconds, repeat);
  total_.Add(outcome, unit_seconds, repeat);
  // Only the first failure's exit status is kept; later failures don't replace it.
  if (KindOf(outcome) == UnitKind::Failed && !first_failure_)
    first_failure_ = RowOf(outcome).exit_status;
}
