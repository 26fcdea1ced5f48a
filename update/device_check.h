#pragma once
// The rules by which the device check accepts a device, on what it has read
// from it; the update engine's check and so the wizard and --info go by them.

#include <cstdint>
#include <optional>
#include <string>

#include "update/firmware_images.h"
#include "update/outcome.h"

inline constexpr std::uint32_t kSerialNumberFirst = 400000000;
inline constexpr std::uint32_t kSerialNumberLast = 499999999;

inline bool SerialNumberAccepted(std::uint32_t serial) {
  return serial >= kSerialNumberFirst && serial <= kSerialNumberLast;
}

// The image for a hardware variant, its name ("A", "B") and its SHA-256 as
// built; null for a variant no image fits.
const ImageRow* ImageForVariant(std::int32_t variant);
const char* ImageName(std::int32_t variant);
const char* ImageSha256(std::int32_t variant);

// The SHA-256 of an image's rows as the program holds them now, computed as
// the build computed it.
std::string DigestOfRows(const ImageRow* image);
// Empty when both images hold what the build put in them; otherwise which
// is damaged, in a sentence: no device may be programmed from it.
std::string DamagedImages();

// Why a device with this firmware version is refused (TooOld,
// AlreadyUpdated, NewerInstalled), or nothing when it may be updated.
// reinstall: the version this update installs may be installed again.
std::optional<Outcome> VersionRefusal(unsigned major, unsigned minor, bool reinstall);
