#pragma once
// The two firmware images the wizard sends to the device, built into the
// program from resources/firmware_a.hex and firmware_b.hex. Each image is a
// run of rows of kImageRowSize bytes, one upper-case Intel HEX record per
// row padded with NUL bytes, ended by a row that is NUL throughout.

#include "wizard/step_table.h"

using ImageRow = char[kImageRowSize];

// Both images, one after the other: A's rows, a NUL row, B's rows, a NUL row.
extern const ImageRow FirmwareRows[];

// First row of the image for hardware variants 1 to 3.
extern const ImageRow* const FirmwareImageA;
// First row of the image for hardware variant 4.
extern const ImageRow* const FirmwareImageB;
