/*
 * Maps a hardware variant to one of the two built-in firmware images, checks both images against
 * the digests the build computed, and decides from a firmware version whether a device is refused.
 * ImageName and ImageSha256 go through ImageForVariant and tell the images apart by address, so
 * the variant mapping lives in one place.
 */
#include "update/device_check.h"

#include <string_view>

#include "update/sha256.h"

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

const char* ImageSha256(std::int32_t variant) {
  const ImageRow* image = ImageForVariant(variant);
  if (image == nullptr) return nullptr;
  return image == FirmwareImageA ? FirmwareSha256A : FirmwareSha256B;
}

std::string DigestOfRows(const ImageRow* image) {
  Sha256 sha;
  // Stops at the all-NUL row that ends the image. Each row is hashed only up to its first NUL,
  // which leaves out its padding, and then a line feed follows, as the build hashed the records.
  for (const ImageRow* row = image; (*row)[0] != '\0'; ++row) {
    sha.Add(std::string_view(*row));
    sha.Add("\n");
  }
  return sha.HexDigest();
}

std::string DamagedImages() {
  struct Image {
    const char* name;
    const ImageRow* rows;
    const char* digest;
  };
  std::string damaged;
  for (const Image& image : {Image{"A", FirmwareImageA, FirmwareSha256A},
                             Image{"B", FirmwareImageB, FirmwareSha256B}}) {
    if (DigestOfRows(image.rows) == image.digest) continue;
    // Sentences for both images, when both are damaged, are joined by one space.
    damaged += std::string(damaged.empty() ? "" : " ") + "The program's firmware image " +
               image.name + " is damaged (its SHA-256 is not " + image.digest +
               "): no device is programmed from it; install the program again.";
  }
  return damaged;
}

std::optional<Outcome> VersionRefusal(unsigned major, unsigned minor, bool reinstall) {
  // From 2.0 up to the version before the one this update installs, which
  // only a reinstall takes again.
  constexpr auto kMajor = static_cast<unsigned>(kInstalledMajor);
  constexpr auto kMinor = static_cast<unsigned>(kInstalledMinor);
  // With 3.5 installed: 2.x and 3.0 to 3.4 pass, and 3.5 passes only with reinstall, otherwise
  // AlreadyUpdated. 3.6 or 4.0 give NewerInstalled, and 1.x or 0.x give TooOld.
  if (major == 2 || (major == kMajor && minor < kMinor)) return std::nullopt;
  if (reinstall && major == kMajor && minor == kMinor) return std::nullopt;
  if (major <= 1) return Outcome::TooOld;
  return major == kMajor && minor == kMinor ? Outcome::AlreadyUpdated : Outcome::NewerInstalled;
}
