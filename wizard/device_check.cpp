#include "wizard/device_check.h"

#include "wizard/update_observer.h"

const char (*ImageForVariant(std::int32_t variant))[55] {
  if (variant >= 1 && variant <= 3) return FirmwareImageA;
  if (variant == 4) return FirmwareImageB;
  return nullptr;
}

const char* ImageName(std::int32_t variant) {
  if (variant >= 1 && variant <= 3) return "A";
  if (variant == 4) return "B";
  return nullptr;
}

std::optional<std::uintptr_t> VersionRefusal(unsigned major, unsigned minor, bool reinstall) {
  // From 2.0 up to 3.4: 3.5 is what this update installs, and only a
  // reinstall takes it again.
  if (major == 2 || (major == 3 && minor <= 4)) return std::nullopt;
  if (reinstall && major == 3 && minor == 5) return std::nullopt;
  if (major <= 1) return REJECT_TOO_OLD;
  return REJECT_NOT_OLDER;
}
