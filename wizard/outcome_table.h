#pragma once
// Every way an update attempt ends, one row each: the exit status, the
// words of the history and the terminal, what the sequencer posts, and the
// box the window shows. Whoever tells an outcome looks it up here.

#include <cstdint>
#include <span>
#include <string>

#include "forms/message_dlg.h"
#include "text/text_pair.h"
#include "update/outcome.h"

// The program's exit status: how the last update attempt of the run ended.
// An attempt starts with the power-on wait; a run without one, or whose
// attempt was cut short, ends as quit by the user.
inline constexpr int kExitUpdated = 0;
inline constexpr int kExitQuit = 1;
inline constexpr int kExitStartUpError = 2;  // bad command line, or the program's error box
inline constexpr int kExitTransmissionFailure = 3;
inline constexpr int kExitPowerOnTimeout = 4;
inline constexpr int kExitWrongDevice = 10;
inline constexpr int kExitSerialNumber = 11;
inline constexpr int kExitNotOlder = 12;  // already updated, or a newer version installed
inline constexpr int kExitWrongVariant = 13;
inline constexpr int kExitTooOld = 14;

struct OutcomeRow {
  Outcome outcome;
  const char* name;  // for scripts (--json): "updated", "wrong-device", ...
  int exit_status;
  bool refusal;            // the device check refused the device
  const char* words;       // in English, for the history and the terminal
  unsigned message;        // what the sequencer posts (wizard/form_messages.h); 0 for none
  std::uintptr_t reason;   // WM_DEVICE_REJECTED's wParam for a refusal
  const TextPair* dialog;  // the box the window shows, filled with the device name; null for none
  forms::MsgDlgType kind;
  forms::MsgDlgButtons buttons;
};

std::span<const OutcomeRow> OutcomeTable();
const OutcomeRow& RowOf(Outcome outcome);

// "refused: " and a refusal's words, or the words alone.
std::string OutcomeWords(Outcome outcome);

// The refusal a WM_DEVICE_REJECTED reason stands for; the version read
// tells an already updated device from one with a newer version.
Outcome RefusalOf(std::uintptr_t reason, unsigned major, unsigned minor);
