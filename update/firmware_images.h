#pragma once
// The two firmware images the update sends to the device, built into the
// program from resources/firmware_a.hex and firmware_b.hex. Each image is a
// run of rows of kImageRowSize bytes, one upper-case Intel HEX record per
// row padded with NUL bytes, ended by a row that is NUL throughout.

#include <cstddef>
#include <cstdint>

// An image row: one Intel HEX record of at most 54 characters and its NUL.
inline constexpr std::size_t kImageRowSize = 55;

// The version the images install, stamped into the device at the end.
inline constexpr std::int32_t kInstalledMajor = 3;
inline constexpr std::int32_t kInstalledMinor = 5;

using ImageRow = char[kImageRowSize];

// Both images, one after the other: A's rows, a NUL row, B's rows, a NUL row.
extern const ImageRow FirmwareRows[];

// First row of the image for hardware variants 1 to 3.
extern const ImageRow* const FirmwareImageA;
// First row of the image for hardware variant 4.
extern const ImageRow* const FirmwareImageB;

// Each image's SHA-256 as the build computed it, in lower-case hexadecimal:
// of its records, one a line, each ended by a line feed.
extern const char FirmwareSha256A[];
extern const char FirmwareSha256B[];
