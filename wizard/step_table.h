#pragma once
// The wizard's ten steps, the stages of its device check and the timer's
// pace on each step. Everything that walks the wizard (tests, soak, fuzz
// targets, benchmark) names them from here.

#include <cstdint>

#include "update/power_on_wait.h"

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

// The stages of the device check on its step, TFormMj::SubStep: one a tick.
namespace check_stage {
inline constexpr std::int32_t kIdentity = 0;
inline constexpr std::int32_t kVariant = 1;  // and, when it is good, the serial number
inline constexpr std::int32_t kSerialNumber = 2;
inline constexpr std::int32_t kVersion = 3;
inline constexpr std::int32_t kStartProgramming = 4;
}  // namespace check_stage

// TimerGestionSerie's interval, in milliseconds, by step.
namespace interval_ms {
inline constexpr std::uint32_t kPortScan = 1000;  // from construction, and from the port step on
inline constexpr std::uint32_t kPowerOn = kPowerOnTickMs;
inline constexpr std::uint32_t kDeviceCheck = 200;
inline constexpr std::uint32_t kProgramming = 100;  // one image row a tick; the result step too
}  // namespace interval_ms
