#pragma once
// The rules by which the device check accepts a device, on what it has read
// from it; the wizard's check and the device information (--info) both go
// by them, so the two never disagree.

#include <cstdint>
#include <optional>

#include "wizard/firmware_images.h"
#include "wizard/step_table.h"

// The power-on wait of step 7: a tick every interval_ms::kPowerOn, one
// wake-up attempt of kConnectSeconds on each, kPowerOnTicks ticks at most; the
// countdown starts at kPowerOnSeconds and drops kSecondsPerPowerOnTick a tick.
inline constexpr std::int32_t kConnectSeconds = 1;
inline constexpr double kPowerOnSeconds = 30.0;
inline constexpr double kSecondsPerPowerOnTick = 1.5;

inline constexpr std::uint32_t kSerialNumberFirst = 400000000;
inline constexpr std::uint32_t kSerialNumberLast = 499999999;

inline bool SerialNumberAccepted(std::uint32_t serial) {
  return serial >= kSerialNumberFirst && serial <= kSerialNumberLast;
}

// The image for a hardware variant, and its name ("A", "B"); null for a
// variant no image fits.
const ImageRow* ImageForVariant(std::int32_t variant);
const char* ImageName(std::int32_t variant);

// Why a device with this firmware version is refused (REJECT_TOO_OLD,
// REJECT_NOT_OLDER), or nothing when it may be updated. reinstall: the
// version this update installs may be installed again.
std::optional<std::uintptr_t> VersionRefusal(unsigned major, unsigned minor, bool reinstall);
