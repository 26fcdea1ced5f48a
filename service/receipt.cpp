/*
 * Formats an attempt's end for its receipt. A missing version or variant, or a null name or
 * digest, gives an empty string.
 */
#include "service/receipt.h"

#include "update/device_check.h"

std::string VersionAfterText(const AttemptEnd& end) {
  if (!end.version_after) return {};
  // Major 3 and minor 5, not read back, give "3.5 (written)".
  return std::to_string(end.version_after->major) + "." + std::to_string(end.version_after->minor) +
         (end.version_after->read ? " (read back)" : " (written)");
}

std::string ImageNameOf(const AttemptEnd& end) {
  const char* name = end.device.variant ? ImageName(*end.device.variant) : nullptr;
  return name != nullptr ? name : "";
}

std::string ImageSha256Of(const AttemptEnd& end) {
  const char* digest = end.device.variant ? ImageSha256(*end.device.variant) : nullptr;
  return digest != nullptr ? digest : "";
}

const char* ProgramVersion() {
  return KST_VERSION;
}
