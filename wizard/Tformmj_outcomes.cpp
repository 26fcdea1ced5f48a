// How an update ends: the four messages the sequencer posts, each released
// link shown to the user in one modal box (wizard/outcome_table.h), then the
// step the wizard goes to.
#include "forms/application.h"
#include "forms/message_dlg.h"
#include "text/text.h"
#include "wizard/Tformmj.h"
#include "wizard/outcome_table.h"
#include "wizard/text_catalogue.h"

namespace {

// The outcome's box, filled with the device name.
forms::ModalResult ShowOutcome(forms::Application& application, Outcome outcome,
                               std::int32_t language) {
  const OutcomeRow& row = RowOf(outcome);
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
  EndAttempt(AttemptEnd{.outcome = Outcome::PowerOnTimeout});
  // The sequencer closed the link already; back to the port choice.
  ShowOutcome(App(), Outcome::PowerOnTimeout, Language);
  Step = step::kPort - 1;
  NextStep();
}

void TFormMj::WMLinkFailure(forms::Message& message) {
  EndAttempt(AttemptEnd{.outcome = Outcome::LinkFailure,
                        .link_result = static_cast<std::int32_t>(message.WParam)});
  Link.Disconnect();
  AnotherAttemptOrClose(ShowOutcome(App(), Outcome::LinkFailure, Language));
}

void TFormMj::WMDeviceRejected(forms::Message& message) {
  const Outcome refusal = RefusalOf(message.WParam, VersionMajor, VersionMinor);
  EndAttempt(AttemptEnd{.outcome = refusal});
  Link.Disconnect();
  AnotherAttemptOrClose(ShowOutcome(App(), refusal, Language));
}

void TFormMj::AnotherAttemptOrClose(forms::ModalResult answer) {
  if (answer == forms::ModalResult::Yes) {
    Step = step::kLaunch - 1;
    NextStep();  // step 6, ready for a new attempt or another device
  } else {
    Close();
  }
}
