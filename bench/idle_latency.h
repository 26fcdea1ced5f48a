#pragma once
// Keeps the processors out of their deeper idle states while the benchmark
// runs, as latency benchmarks do: on a virtual machine a processor woken
// from its halt can take a quarter of a millisecond to run again, which
// would be counted against every exchange of the update. Released when the
// hold is destroyed.

#include <string>

namespace bench {

class IdleLatencyHold {
 public:
  // Holds when `wanted`; otherwise, or when the machine refuses, holds nothing.
  explicit IdleLatencyHold(bool wanted);
  ~IdleLatencyHold();
  IdleLatencyHold(const IdleLatencyHold&) = delete;
  IdleLatencyHold& operator=(const IdleLatencyHold&) = delete;

  // One line for the report: held, or why not.
  const std::string& Description() const { return description_; }

 private:
  int fd_ = -1;
  std::string description_;
};

// The time the machine's hypervisor kept its processors from running, from
// /proc/stat, in seconds since boot (0 where it is not reported).
double StolenSeconds();

}  // namespace bench
