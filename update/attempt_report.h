#pragma once
// How an attempt is told in words, the same in the history, the terminal,
// --info and a batch's lines and JSON: its outcome, with a failure's
// operation and code, the serial number as the device check's screen shows
// it, and what a device cut short in programming holds.

#include <cstdint>
#include <optional>
#include <string>

#include "update/outcome.h"

// "WriteProgramWord, row 4: no reply within the time-outs (100002)": what
// failed and why, for a transmission failure or a port that would not open.
std::string FailureLine(const AttemptEnd& end);

// "updated", "refused: ...", "transmission failure: WriteProgramWord, row 4: ...".
std::string AttemptWords(const AttemptEnd& end);

// Ten digits with leading zeros; empty when the serial number was not read.
std::string SerialNumberText(const std::optional<std::uint32_t>& serial);

// The attempt was cut short once the loader had started taking the image:
// the device holds neither its old firmware nor the new.
bool LeftPartialImage(const AttemptEnd& end);
// What to tell the user then, as a sentence.
std::string PartialImageLine();
