#pragma once
// A shift's count: every unit (a device that answered on a station port)
// by port and in total, by outcome and in the four kinds a station shows
// (updated, already updated, refused, failed), with the time each took, and
// the exit status of the first that failed.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "update/outcome.h"

enum class UnitKind { Updated, AlreadyUpdated, Refused, Failed };

// Updated, already updated, refused by the device check, or failed (a
// transmission or verify failure, or cut short when the shift ended).
UnitKind KindOf(Outcome outcome);

struct UnitCount {
  std::map<Outcome, int> outcomes{};  // the units, by outcome
  int units = 0;
  int repeats = 0;             // units whose serial number was seen before in the shift (rework)
  int first_programmed = 0;    // first attempts updated or failed
  int first_pass_updated = 0;  // first attempts updated
  double seconds = 0;          // all units' time together
  double slowest = 0;          // the longest a unit took

  // repeat: the unit's serial number was seen before in the shift.
  void Add(Outcome outcome, double unit_seconds, bool repeat = false);
  int Of(UnitKind kind) const;
  double MeanSeconds() const { return units == 0 ? 0 : seconds / units; }
  // Units per hour over shift_seconds; 0 before any time has passed.
  double PerHour(double shift_seconds) const;
  // Updated units per hour, refusals and failures apart.
  double UpdatedPerHour(double shift_seconds) const;
  // Of the first attempts programmed (updated or failed; refusals apart),
  // the share updated, in percent; 0 before any.
  double FirstPassYield() const;
};

// The serial numbers a shift has seen, with each one's first attempt, for
// every port at once: a unit seen again is rework.
class SerialsSeen {
 public:
  // The first attempt's start when serial was seen before; otherwise
  // records started as its first and returns empty. An empty serial (not
  // read) is never a repeat.
  std::string FirstAttempt(const std::string& serial, const std::string& started);

 private:
  std::mutex lock_;
  std::map<std::string, std::string> first_{};
};

class StationTally {
 public:
  void Add(int port, Outcome outcome, double unit_seconds, bool repeat = false);

  const UnitCount& Total() const { return total_; }
  const std::map<int, UnitCount>& Ports() const { return ports_; }
  // 0 when no unit failed, else the exit status of the first that did.
  int ExitStatus() const { return first_failure_.value_or(0); }

 private:
  std::map<int, UnitCount> ports_;
  UnitCount total_;
  std::optional<int> first_failure_;
};
