#pragma once
// The wizard's ten steps and the timer's pace on each step (the stages of
// the device check, TFormMj::SubStep, are the engine's check_stage::). Everything that walks the
// wizard (tests, soak, fuzz targets, benchmark) names them from here.

#include <cstdint>

#include "update/pace.h"
#include "update/update_listener.h"

// The step on screen, TFormMj::Step (0 and 11 occur only in passing).
namespace step {
inline constexpr std::int32_t kLanguage = 1;
inline constexpr std::int32_t kWelcome = 2;
inline constexpr std::int32_t kPreparation = 3;
inline constexpr std::int32_t kPcConnection = 4;
inline constexpr std::int32_t kPort = 5;
inline constexpr std::int32_t kLaunch = 6;
inline constexpr std::int32_t kPowerOn = 7;
inline constexpr std::int32_t kDeviceCheck = 8;
inline constexpr std::int32_t kProgramming = 9;
inline constexpr std::int32_t kResult = 10;
inline constexpr std::int32_t kCount = kResult;
}  // namespace step

// TimerGestionSerie's interval, in milliseconds, by step.
namespace interval_ms {
inline constexpr std::uint32_t kPortScan = 1000;  // from construction, and from the port step on
inline constexpr std::uint32_t kPowerOn = kPowerOnTickMs;
inline constexpr std::uint32_t kDeviceCheck = kCheckTickMs;
inline constexpr std::uint32_t kProgramming =
    kRowTickMs;  // one image row a tick; the result step too
// Rows back to back at a faster rate: the timer falls due again at once
// after each slice, once the window has handled its events.
inline constexpr std::uint32_t kBackToBack = 1;
}  // namespace interval_ms
