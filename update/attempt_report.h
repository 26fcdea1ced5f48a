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
// In English, as the history has it, unless language is French.
std::string FailureLine(const AttemptEnd& end, std::int32_t language = platform::kEnglish);

// "data byte 18: wrote 0x34, read 0x56": where --verify found the device
// holding another value than written; in language (platform/words.h).
std::string MismatchLine(const VerifyMismatch& mismatch,
                         std::int32_t language = platform::kEnglish);

// What an update checked with --verify has proven, in language: the program
// words only as acknowledged (the loader cannot read them back), the data
// bytes as read back. Empty for an attempt that read nothing back.
std::string VerifiedLine(const AttemptEnd& end, std::int32_t language = platform::kEnglish);

// "updated", "refused: ...", "transmission failure: WriteProgramWord, row 4: ...",
// "verify failed: data byte 18: ..."; in English unless language is French.
std::string AttemptWords(const AttemptEnd& end, std::int32_t language = platform::kEnglish);

// Ten digits with leading zeros; empty when the serial number was not read.
std::string SerialNumberText(const std::optional<std::uint32_t>& serial);

// The attempt was cut short once the loader had started taking the image:
// the device holds neither its old firmware nor the new.
bool LeftPartialImage(const AttemptEnd& end);
// What to tell the user then, with what to run next: a plain run when the
// device read an older version, --reinstall when it already read this one
// (a plain run would refuse it as already updated). In language.
std::string PartialImageLine(const AttemptEnd& end, std::int32_t language = platform::kEnglish);

// "not-sent", "partial", "acknowledged", "read-back": the receipt's and
// the scripts' name of how far the version stamp went.
const char* StampName(StampState stamp);

// What the device holds once the attempt is over, as far as the attempt
// can tell.
enum class DeviceHolds {
  Untouched,     // nothing was written: its firmware as before
  PartialImage,  // part of an image (or all of it) without the stamp: it will not start
  Complete,      // the whole image and the stamp 3.5 (acknowledged or read back)
  StampPartial,  // the whole image, the stamp begun but not acknowledged whole
};
DeviceHolds HoldsAfter(const AttemptEnd& end);
// "untouched", "partial-image", "complete", "stamp-partial": for scripts.
const char* HoldsName(DeviceHolds holds);

// "The Satellite de la KST90 SII now holds: ..." in language.
std::string HoldsLine(const AttemptEnd& end, std::int32_t language);

// The exact command to run next for the device on COM port, empty when no
// run of this program can help (a device it refuses for good, or one
// already up to date).
std::string NextCommand(const AttemptEnd& end, std::int32_t port);
// "Next: ..." in language: what to do first where a command alone is not
// enough (switch the device off and on, free the port), then the command,
// or that there is nothing to run.
std::string NextLine(const AttemptEnd& end, std::int32_t port, std::int32_t language);
