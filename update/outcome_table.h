#pragma once
// Every way an update attempt ends, one row each: its name for scripts, the
// exit status, and its words in the history and the terminal. The window's
// boxes are the wizard's own (wizard/outcome_dialogs.h).

#include <span>
#include <string>

#include "update/exit_status.h"
#include "update/outcome.h"

struct OutcomeRow {
  Outcome outcome;
  const char* name;  // for scripts (--json): "updated", "wrong-device", ...
  int exit_status;
  bool refusal;       // the device check refused the device
  const char* words;  // in English, for the history and the terminal
};

std::span<const OutcomeRow> OutcomeTable();
const OutcomeRow& RowOf(Outcome outcome);

// "refused: " and a refusal's words, or the words alone.
std::string OutcomeWords(Outcome outcome);
