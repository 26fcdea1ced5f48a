#pragma once
// Every way an update attempt ends, one row each: its name for scripts, the
// exit status, and its words in the history and the terminal. The window's
// boxes are the wizard's own (wizard/outcome_dialogs.h).

#include <cstdint>
#include <span>
#include <string>

#include "platform/words.h"
#include "update/exit_status.h"
#include "update/outcome.h"

struct OutcomeRow {
  Outcome outcome;
  const char* name;  // for scripts (--json): "updated", "wrong-device", ...
  int exit_status;
  bool refusal;        // the device check refused the device
  const char* words;   // in English, for the history and the terminal
  const char* french;  // the same in French, for a run in French
};

std::span<const OutcomeRow> OutcomeTable();
const OutcomeRow& RowOf(Outcome outcome);

// The outcome's words alone, in French or else in English.
const char* WordsOf(Outcome outcome, std::int32_t language);
// "refused: " and a refusal's words, or the words alone; in English (the
// history's) unless language is French.
std::string OutcomeWords(Outcome outcome, std::int32_t language = platform::kEnglish);
