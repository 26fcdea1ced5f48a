#pragma once
// The update's pace: how long the engine asks its driver to wait before
// each step. The window's timer, the terminal and every port of a batch keep
// the same pace, because they all take it from here.

#include <cstdint>

// The power-on wait: a tick every kPowerOnTickMs, one wake-up attempt of
// kConnectSeconds on each, kPowerOnTicks ticks at most. The window's
// countdown starts at kPowerOnSeconds and drops kSecondsPerPowerOnTick a
// tick, as the wizard has always shown it; the other front ends count down
// the wait's real seconds (PowerOnSecondsLeft).
inline constexpr std::uint32_t kPowerOnTickMs = 2250;
inline constexpr std::int32_t kConnectSeconds = 1;
inline constexpr std::int32_t kPowerOnTicks = 20;
inline constexpr double kPowerOnSeconds = 30.0;
inline constexpr double kSecondsPerPowerOnTick = 1.5;

// The device check, a stage a tick.
inline constexpr std::uint32_t kCheckTickMs = 200;
// Programming at 9600 baud, an image row a tick.
inline constexpr std::uint32_t kRowTickMs = 100;
// Programming at a faster rate: rows back to back, as many as fit in a
// slice; between slices the driver may handle its own events.
inline constexpr std::uint32_t kBackToBackSliceMs = 50;

inline double PowerOnSecondsLeft(std::int32_t ticks) {
  return (kPowerOnTicks - ticks) * (kPowerOnTickMs / 1000.0);
}
