#pragma once
// What the serial line does to bytes: how long one takes, and what becomes
// of one read with other framing than it was sent with.

#include <chrono>
#include <cstdint>

namespace sim {

// Microseconds one byte takes, rounded up: 1146 at 9600, 96 at 115200.
inline std::uint64_t ByteTimeUs(std::uint32_t baud_rate) {
  if (baud_rate == 0) return 0;
  return (11'000'000u + baud_rate - 1) / baud_rate;
}

// The same without rounding, for pacing in real time.
inline std::chrono::nanoseconds WireTime(std::uint32_t baud_rate) {
  if (baud_rate == 0) return std::chrono::nanoseconds(0);
  return std::chrono::nanoseconds(11'000'000'000LL / baud_rate);
}

// A byte framed differently at the two ends; never the byte itself.
inline std::uint8_t Garbled(std::uint8_t byte) {
  return static_cast<std::uint8_t>(byte ^ 0xA5);
}

}  // namespace sim
