#pragma once
// How an attempt is told in words, the same in the history, the terminal,
// --info and a batch's lines and JSON: its outcome, with a failure's
// operation and code, the serial number as the device check's screen shows
// it, and what a device cut short in programming holds.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/words.h"
#include "update/outcome.h"

// "WriteProgramWord, row 4: no reply within the time-outs (100002)": what
// failed and why, for a transmission failure or a port that would not open.
std::string FailureLine(const AttemptEnd& end);

// "data byte 18: wrote 0x34, read 0x56": where --verify found the device
// holding another value than written; in language (platform/words.h).
std::string MismatchLine(const VerifyMismatch& mismatch,
                         std::int32_t language = platform::kEnglish);

// What an update checked with --verify has proven, in language: the program
// words only as acknowledged (the loader cannot read them back), the data
// bytes as read back. Empty for an attempt that read nothing back.
std::string VerifiedLine(const AttemptEnd& end, std::int32_t language = platform::kEnglish);

// "updated", "refused: ...", "transmission failure: WriteProgramWord, row 4: ...",
// "verify failed: data byte 18: ...".
std::string AttemptWords(const AttemptEnd& end);

// Ten digits with leading zeros; empty when the serial number was not read.
std::string SerialNumberText(const std::optional<std::uint32_t>& serial);

// The attempt was cut short once the loader had started taking the image:
// the device holds neither its old firmware nor the new.
bool LeftPartialImage(const AttemptEnd& end);
// What to tell the user then, with what to run next: a plain run when the
// device read an older version, --reinstall when it already read this one
// (a plain run would refuse it as already updated). In language.
std::string PartialImageLine(const AttemptEnd& end, std::int32_t language = platform::kEnglish);
