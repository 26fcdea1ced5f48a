#include "update/device_check.h"

const ImageRow* ImageForVariant(std::int32_t variant) {
  if (variant >= 1 && variant <= 3) return FirmwareImageA;
  if (variant == 4) return FirmwareImageB;
  return nullptr;
}

const char* ImageName(std::int32_t variant) {
  const ImageRow* image = ImageForVariant(variant);
  if (image == nullptr) return nullptr;
  return image == FirmwareImageA ? "A" : "B";
}

std::optional<Outcome> VersionRefusal(unsigned major, unsigned minor, bool reinstall) {
  // From 2.0 up to the version before the one this update installs, which
  // only a reinstall takes again.
  constexpr auto kMajor = static_cast<unsigned>(kInstalledMajor);
  constexpr auto kMinor = static_cast<unsigned>(kInstalledMinor);
  if (major == 2 || (major == kMajor && minor < kMinor)) return std::nullopt;
  if (reinstall && major == kMajor && minor == kMinor) return std::nullopt;
  if (major <= 1) return Outcome::TooOld;
  return major == kMajor && minor == kMinor ? Outcome::AlreadyUpdated : Outcome::NewerInstalled;
}
