/*
 * Holds a zero latency limit by writing it to the kernel's latency file and keeping that
 * descriptor open until the hold is destroyed. Separately reads the hypervisor's stolen time from
 * the first line of /proc/stat.
 */
#include "bench/idle_latency.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

namespace {

// The kernel's interface for a latency limit: a 32-bit number of
// microseconds, kept while the file stays open.
constexpr const char* kLatencyFile = "/dev/cpu_dma_latency";

}  // namespace

IdleLatencyHold::IdleLatencyHold(bool wanted) {
  if (!wanted) {
    description_ = "idle states: not held (--hold-idle off)";
    return;
  }
  fd_ = open(kLatencyFile, O_WRONLY | O_CLOEXEC);
  const std::int32_t no_latency = 0;
  if (fd_ < 0 || write(fd_, &no_latency, sizeof no_latency) != sizeof no_latency) {
    description_ =
        std::string("idle states: not held (") + kLatencyFile + ": " + std::strerror(errno) + ")";
    // A failed open or a short write both count as a refusal; the descriptor is closed and reset
    // so the destructor closes nothing.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return;
  }
  description_ = std::string("idle states: kept out (") + kLatencyFile + " at 0 us)";
}

IdleLatencyHold::~IdleLatencyHold() {
  if (fd_ >= 0) close(fd_);
}

double StolenSeconds() {
  std::ifstream in("/proc/stat");
  std::string cpu;
  long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  // Steal is the eighth counter of the aggregate line, in clock ticks: 250 at 100 ticks per second
  // gives 2.5 s.
  if (!(in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal) ||
      cpu != "cpu") {
    return 0.0;
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  return ticks > 0 ? static_cast<double>(steal) / static_cast<double>(ticks) : 0.0;
}

}  // namespace bench
