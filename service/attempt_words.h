#pragma once
// How an attempt is told in words, the same in the history and in a
// batch's lines and JSON: its outcome, with a failure's operation and code,
// and the serial number as the device check's screen shows it.

#include <cstdint>
#include <optional>
#include <string>

#include "update/outcome.h"

// "updated", "refused: ...", "transmission failure: WriteProgramWord, row 4: ...".
std::string AttemptWords(const AttemptEnd& end);

// Ten digits with leading zeros; empty when the serial number was not read.
std::string SerialNumberText(const std::optional<std::uint32_t>& serial);
