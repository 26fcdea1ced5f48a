#pragma once
// Result codes in words, for the terminal, the trace and the update history:
// the link's own codes, the codes the update adds for a bad image, and the
// system error codes the serial layers report.

#include <cstdint>
#include <string>

// Reported by the update when the image's rows run out before its end
// record: nothing was refused by the link, but the device does not hold a
// whole image.
inline constexpr std::int32_t kImageWithoutEndRecord = 100021;

// What code means, in a few words; "system error" for a code it does not know.
const char* ResultName(std::int32_t code);

// "<name> (<code>)", as the terminal and the history print a failure.
std::string DescribeResult(std::int32_t code);
