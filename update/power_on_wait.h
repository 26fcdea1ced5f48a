#pragma once
// The power-on wait: a tick every kPowerOnTickMs, one wake-up attempt of
// kConnectSeconds on each, kPowerOnTicks ticks at most. The window's
// countdown starts at kPowerOnSeconds and drops kSecondsPerPowerOnTick a
// tick, as the wizard has always shown it.

#include <cstdint>

inline constexpr std::uint32_t kPowerOnTickMs = 2250;
inline constexpr std::int32_t kConnectSeconds = 1;
inline constexpr std::int32_t kPowerOnTicks = 20;
inline constexpr double kPowerOnSeconds = 30.0;
inline constexpr double kSecondsPerPowerOnTick = 1.5;
