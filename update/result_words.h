#pragma once
// A failure's operation and result code in the run's language, for what the
// user reads (the terminal, --info, a batch's screen lines). The history and
// the trace keep the link's English names (link/result_names.h), which
// scripts compare.

#include <cstdint>
#include <string>

#include "link/Com_p04.h"

// "no reply within the time-outs (100002)", or in French.
std::string ResultWords(std::int32_t code, std::int32_t language);

// "WriteProgramWord, row 123" ("..., ligne 123" in French): the operation's
// name is the link's own, the same in both languages.
std::string OperationWords(const LinkOperation& operation, std::int32_t language);
