#pragma once
// What every attempt's record says beyond its outcome, the same in the
// history and in the JSON end event: the version the device holds after,
// the image's digest, and the program that wrote it.

#include <string>

#include "update/outcome.h"

// "3.5" with how it is known: read back (--verify) or only written; empty
// when the device was not updated.
std::string VersionAfterText(const AttemptEnd& end);

// The image the device's variant was sent, by name and SHA-256; empty when
// the variant was not read or no image fits it.
std::string ImageNameOf(const AttemptEnd& end);
std::string ImageSha256Of(const AttemptEnd& end);

// This program's version, as the build gives it.
const char* ProgramVersion();
