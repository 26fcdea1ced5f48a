// How an update ends: the four messages the sequencer posts, each shown to
// the user in one modal box (wizard/outcome_dialogs.h), then the step the
// wizard goes to. The engine has already ended the device's session as the
// attempt ended, and its ending says which outcome the message stands for.
#include "forms/application.h"
#include "forms/message_dlg.h"
#include "text/text.h"
#include "wizard/Tformmj.h"
#include "wizard/outcome_dialogs.h"
#include "wizard/text_catalogue.h"

namespace {

// The outcome's box, filled with the device name.
forms::ModalResult ShowOutcome(forms::Application& application, Outcome outcome,
                               std::int32_t language) {
  const OutcomeDialog& row = DialogOf(outcome);
  return forms::MessageDlg(
      application, text::Format((*row.dialog)[language], CP04::DeviceName(), CP04::DeviceName()),
      row.kind, row.buttons);
}

}  // namespace

void TFormMj::Dispatch(forms::Message& message) {
  switch (message.Msg) {
    case WM_LINK_FAILURE:
      WMLinkFailure(message);
      break;
    case WM_POWER_ON_TIMEOUT:
      WMPowerOnTimeout(message);
      break;
    case WM_STEP_DONE:
      WMStepDone(message);
      break;
    case WM_DEVICE_REJECTED:
      WMDeviceRejected(message);
      break;
    default:
      forms::Form::Dispatch(message);
      break;
  }
}

void TFormMj::WMStepDone(forms::Message& /*message*/) {
  NextStep();
}

void TFormMj::WMPowerOnTimeout(forms::Message& /*message*/) {
  ShowOutcome(App(), Outcome::PowerOnTimeout, Language);
  Step = step::kPort - 1;
  NextStep();  // back to the port choice
}

void TFormMj::WMLinkFailure(forms::Message& /*message*/) {
  const std::optional<AttemptEnd>& end = engine_.Ending();
  AnotherAttemptOrClose(ShowOutcome(App(), end ? end->outcome : Outcome::LinkFailure, Language));
}

void TFormMj::WMDeviceRejected(forms::Message& /*message*/) {
  // The reason alone cannot tell an already updated device from a newer
  // version; the engine's ending can.
  const std::optional<AttemptEnd>& end = engine_.Ending();
  AnotherAttemptOrClose(ShowOutcome(App(), end ? end->outcome : Outcome::WrongDevice, Language));
}

void TFormMj::AnotherAttemptOrClose(forms::ModalResult answer) {
  if (answer == forms::ModalResult::Yes) {
    Step = step::kLaunch - 1;
    NextStep();  // step 6, ready for a new attempt or another device
  } else {
    Close();
  }
}
