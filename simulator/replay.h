#pragma once
// A device's side of a run, as the program's --trace recorded it, to be
// played again: each byte the program read, tied to the host byte it came
// after and timed from the moment that byte reached the device, so that a
// device in replay (LoaderDevice::Replay) answers the same commands with
// the same bytes at the same times, and a failure seen on a bench happens
// again at a desk. Both trace versions are read (docs/trace-format.md).

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ReplayedByte {
  std::size_t host_byte;   // the host's bytes before it, so the one it came after, from 1
  std::uint64_t after_us;  // from when that host byte reached the device to when it was read
  std::uint8_t byte;
  std::uint32_t rate;  // the line's rate as it was read
};

struct ReplayScript {
  std::vector<ReplayedByte> bytes;
  std::string error;  // why the text is not a trace, with its line number; empty when read
};

// The last session of the trace (an appended trace holds several).
ReplayScript ReadTrace(std::istream& in);

}  // namespace sim
