#pragma once
// How the window tells each way an update attempt ends: the message the
// sequencer posts to the form and the box its handler shows. The outcome's
// name, exit status and words are the engine's (update/outcome_table.h).

#include <cstdint>
#include <span>

#include "forms/message_dlg.h"
#include "text/text_pair.h"
#include "update/outcome.h"

struct OutcomeDialog {
  Outcome outcome;
  unsigned message;        // what the sequencer posts (wizard/form_messages.h); 0 for none
  std::uintptr_t reason;   // WM_DEVICE_REJECTED's wParam for a refusal
  const TextPair* dialog;  // the box the window shows, filled with the device name; null for none
  forms::MsgDlgType kind;
  forms::MsgDlgButtons buttons;
};

std::span<const OutcomeDialog> OutcomeDialogs();
const OutcomeDialog& DialogOf(Outcome outcome);
