// How an update ends: the four messages the sequencer posts, each released
// link shown to the user in one modal box, then the step the wizard goes to;
// and what the update observer is told of each attempt.
#include "forms/application.h"
#include "forms/message_dlg.h"
#include "forms/text.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

using forms::MsgDlgButtons;
using forms::MsgDlgType;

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
  EndAttempt(AttemptEnd{.outcome = AttemptOutcome::PowerOnTimeout});
  // The sequencer closed the link already; back to the port choice.
  forms::MessageDlg(
      App(), forms::Format(MsgConnectionFailed[Language], Link.DeviceName(), Link.DeviceName()),
      MsgDlgType::Error, MsgDlgButtons::Ok);
  Step = step::kPort - 1;
  NextStep();
}

void TFormMj::WMLinkFailure(forms::Message& message) {
  EndAttempt(AttemptEnd{.outcome = AttemptOutcome::LinkFailure,
                        .link_result = static_cast<std::int32_t>(message.WParam)});
  Link.Disconnect();
  const auto answer = forms::MessageDlg(App(), MsgTransmissionFailed[Language], MsgDlgType::Error,
                                        MsgDlgButtons::YesNo);
  AnotherAttemptOrClose(answer);
}

void TFormMj::WMDeviceRejected(forms::Message& message) {
  EndAttempt(AttemptEnd{.outcome = AttemptOutcome::Refused, .reject_reason = message.WParam});
  Link.Disconnect();

  const char* text = MsgWrongDevice[Language];
  MsgDlgType kind = MsgDlgType::Error;
  switch (message.WParam) {
    case REJECT_SERIAL_NUMBER:
      text = MsgInvalidSerialNumber[Language];
      break;
    case REJECT_NOT_OLDER:
      text = (VersionMajor == kInstalledMajor && VersionMinor == kInstalledMinor)
                 ? MsgAlreadyUpdated[Language]
                 : MsgNewerInstalled[Language];
      kind = MsgDlgType::Information;
      break;
    case REJECT_VARIANT:
      text = MsgWrongVariant[Language];
      break;
    case REJECT_TOO_OLD:
      text = MsgIncompatibleFirmware[Language];
      break;
    default:
      break;  // REJECT_WRONG_DEVICE
  }
  const auto answer = forms::MessageDlg(
      App(), forms::Format(text, Link.DeviceName(), Link.DeviceName()), kind, MsgDlgButtons::YesNo);
  AnotherAttemptOrClose(answer);
}

void TFormMj::AnotherAttemptOrClose(forms::ModalResult answer) {
  if (answer == forms::ModalResult::Yes) {
    Step = step::kLaunch - 1;
    NextStep();  // step 6, ready for a new attempt or another device
  } else {
    Close();
  }
}

void TFormMj::BeginAttempt() {
  attempt_underway_ = true;
  reading_ = {};
  line_rate_ = 0;
  if (observer_ != nullptr) observer_->AttemptStarted(AttemptStart{.port = SelectedPort});
}

void TFormMj::EndAttempt(const AttemptEnd& end) {
  // One outcome per attempt: a message still queued behind the first is no second ending.
  if (!attempt_underway_) return;
  attempt_underway_ = false;
  if (observer_ == nullptr) return;
  AttemptEnd told = end;
  told.device = reading_;
  told.line_rate = line_rate_;
  if (end.outcome == AttemptOutcome::PowerOnTimeout) {
    // Why the last wake-up went unanswered: a port that would not open says so.
    told.link_result = power_on_result_;
    told.operation = LinkOperation{"Connect", 0};
  } else if (end.outcome == AttemptOutcome::LinkFailure) {
    // A code the link did not give is the update's own refusal of an image row.
    told.operation =
        end.link_result == Link.LastResult() ? Link.Operation() : LinkOperation{"Image", NextLine};
  }
  observer_->AttemptEnded(told);
}
