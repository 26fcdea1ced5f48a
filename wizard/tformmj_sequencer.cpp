// The update sequencer: each tick of TimerGestionSerie does one short piece
// of the current step's work and reports through messages posted to the
// form. It never changes Step itself, and it stops the timer in the same
// tick in which it reports a failure, so no tick runs behind a dialog.
#include "forms/application.h"
#include "forms/text.h"
#include "wizard/Tformmj.h"
#include "wizard/device_check.h"
#include "wizard/text_catalogue.h"

void TFormMj::TimerGestionSerieTimer(forms::Component* /*sender*/) {
  switch (Step) {
    case step::kLanguage:
    case step::kWelcome:
    case step::kPreparation:
    case step::kPcConnection:
      ScanSerialPorts();
      break;
    case step::kPort:
      RefreshPortListBox();
      break;
    case step::kPowerOn:
      WaitForPowerOn();
      break;
    case step::kDeviceCheck:
      CheckDevice();
      break;
    case step::kProgramming:
      ProgramRows();
      break;
    case step::kResult:
      EndOfProgramming();
      break;
    default:
      break;  // step 6, or no step at all: nothing to do
  }
}

void TFormMj::Report(unsigned message, std::uintptr_t w_param) {
  forms::PostMessage(*this, message, w_param);
}

void TFormMj::StopAndReport(unsigned message, std::uintptr_t w_param) {
  TimerGestionSerie.SetEnabled(false);
  Report(message, w_param);
}

void TFormMj::StopAndReportLinkFailure() {
  StopAndReport(WM_LINK_FAILURE, static_cast<std::uintptr_t>(Link.LastResult()));
}

void TFormMj::WaitForPowerOn() {
  // Waiting cannot make a port openable that is missing, refused or taken.
  if (end_wait_on_port_failure_ && !Link.IsOpen()) {
    if (const std::int32_t code = Link.Open(); code != kLinkOk) {
      power_on_result_ = code;
      StopAndReport(WM_POWER_ON_TIMEOUT, 0);
      Link.Close();
      return;
    }
  }
  power_on_result_ = Link.Connect(kConnectSeconds);
  const bool answered = power_on_result_ == kLinkOk;
  if (answered) Report(WM_STEP_DONE, 0);

  const int position = ProgressBarProgrammation.Position() + 1;
  // A device that answers on the last tick is found, not timed out.
  if (position >= ProgressBarProgrammation.Max() && !answered) {
    StopAndReport(WM_POWER_ON_TIMEOUT, 0);
    Link.Close();
  }
  ProgressBarProgrammation.SetPosition(position);

  const double remaining =
      kPowerOnSeconds - ProgressBarProgrammation.Position() * kSecondsPerPowerOnTick;
  LabelBarreProgression.SetCaption(
      forms::Format(WaitRemainingTime[Language], Link.DeviceName(), remaining));
}

void TFormMj::CheckDevice() {
  switch (SubStep) {
    case check_stage::kIdentity:
      if (Link.CheckIdentity() != kLinkOk) {
        if (Link.LastResult() == kLinkWrongIdentity)
          StopAndReport(WM_DEVICE_REJECTED, REJECT_WRONG_DEVICE);
        else
          StopAndReportLinkFailure();
        return;
      }
      SubStep = check_stage::kVariant;
      LabelLigne1.SetCaption(CheckModelCorrect[Language]);
      LabelLigne1.SetVisible(true);
      return;

    case check_stage::kVariant:
      if (Link.ReadVariant(Variant) != kLinkOk) {
        StopAndReportLinkFailure();
        return;
      }
      reading_.variant = Variant;
      if (!ChooseImage()) {
        StopAndReport(WM_DEVICE_REJECTED, REJECT_VARIANT);
        return;
      }
      SubStep = check_stage::kSerialNumber;
      [[fallthrough]];  // a good variant goes straight on to the serial number

    case check_stage::kSerialNumber:
      if (Link.ReadSerialNumber(SerialNumber) != kLinkOk) {
        StopAndReportLinkFailure();
        return;
      }
      reading_.serial_number = SerialNumber;
      SubStep = check_stage::kVersion;
      // Shown before the range test, so a refused number stays visible behind the dialog.
      LabelLigne2.SetCaption(
          forms::Format(CheckSerialNumber[Language], static_cast<unsigned long>(SerialNumber)));
      LabelLigne2.SetVisible(true);
      if (!SerialNumberAccepted(SerialNumber))
        StopAndReport(WM_DEVICE_REJECTED, REJECT_SERIAL_NUMBER);
      return;

    case check_stage::kVersion:
      if (Link.ReadVersion(VersionMajor, VersionMinor) != kLinkOk) {
        StopAndReportLinkFailure();
        return;
      }
      reading_.version_major = VersionMajor;
      reading_.version_minor = VersionMinor;
      if (const auto refusal = VersionRefusal(VersionMajor, VersionMinor, reinstall_)) {
        StopAndReport(WM_DEVICE_REJECTED, *refusal);
      } else {
        LabelLigne3.SetCaption(CheckVersionBlank[Language]);
        LabelLigne3.SetVisible(true);
        SubStep = check_stage::kStartProgramming;
      }
      return;

    case check_stage::kStartProgramming:
      LabelLigne4.SetCaption(CheckPreparingTransmission[Language]);
      LabelLigne4.SetVisible(true);
      if (Link.Unlock() != kLinkOk || Link.StartProgramming() != kLinkOk) {
        StopAndReportLinkFailure();
        return;
      }
      // The link falls back to 9600 by itself when the switch fails; only a
      // loader it can reach at neither rate ends the update.
      if (programming_rate_ != 0 && Link.ChangeLineRate(programming_rate_, Variant) != kLinkOk) {
        StopAndReportLinkFailure();
        return;
      }
      line_rate_ = Link.GetSettings().BaudRate;
      if (observer_ != nullptr)
        observer_->ProgrammingStarted(
            ProgrammingStart{.asked_rate = programming_rate_, .line_rate = line_rate_});
      StopAndReport(WM_STEP_DONE, 0);
      return;

    default:
      return;
  }
}

void TFormMj::EndOfProgramming() {
  // The loader heard the end of programming with the last row (ProgramNextRow).
  TimerGestionSerie.SetEnabled(false);
  EndAttempt(AttemptEnd{.outcome = AttemptOutcome::Updated});
}
