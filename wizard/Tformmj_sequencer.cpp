// The update sequencer: each tick of TimerGestionSerie does the current
// step's work. On the update's steps that is one step of the update engine,
// whose pace sets the timer's interval; the engine tells the form what each
// step did, and the form shows it and reports it through messages posted to
// its own window. It never changes Step itself, and it stops the timer in
// the same tick in which it reports a failure, so no tick runs behind a
// dialog.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "forms/application.h"
#include "text/text.h"
#include "wizard/Tformmj.h"
#include "wizard/outcome_dialogs.h"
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
    case step::kDeviceCheck:
    case step::kProgramming:
    case step::kResult:
      StepUpdate();
      break;
    default:
      break;  // step 6, or no step at all: nothing to do
  }
}

void TFormMj::StepUpdate() {
  const bool underway = engine_.Underway();
  const Pace pace = engine_.Step();
  if (pace.ended) {
    // The tick that ended the attempt stopped the timer as it reported the
    // ending, unless the device was updated: the result step's first tick
    // then finds nothing left to do, and stops it.
    if (!underway) TimerGestionSerie.SetEnabled(false);
    return;
  }
  // The screens armed the interval the engine asks for; a change restarts
  // the countdown, so only a new pace is set.
  const std::uint32_t interval = pace.next_ms != 0 ? pace.next_ms : interval_ms::kBackToBack;
  if (TimerGestionSerie.Interval() != interval) TimerGestionSerie.SetInterval(interval);
}

void TFormMj::Report(unsigned message, std::uintptr_t w_param) {
  forms::PostMessage(*this, message, w_param);
}

void TFormMj::StopAndReport(unsigned message, std::uintptr_t w_param) {
  TimerGestionSerie.SetEnabled(false);
  Report(message, w_param);
}

void TFormMj::PowerOnTick(std::int32_t ticks, bool answered) {
  if (answered) Report(WM_STEP_DONE, 0);
  ProgressBarProgrammation.SetPosition(ticks);
  const double remaining =
      kPowerOnSeconds - ProgressBarProgrammation.Position() * kSecondsPerPowerOnTick;
  LabelBarreProgression.SetCaption(
      text::Format(WaitRemainingTime[Language], Link.DeviceName(), remaining));
}

void TFormMj::CheckStageDone(std::int32_t stage, bool passed) {
  SubStep = engine_.CheckStage();
  const DeviceReading& reading = engine_.Reading();
  switch (stage) {
    case check_stage::kIdentity:
      if (!passed) return;
      ShowMessage(LabelLigne1, CheckModelCorrect[Language]);
      return;
    case check_stage::kVariant:
      if (reading.variant) Variant = *reading.variant;
      if (passed) ChooseImage();
      return;
    case check_stage::kSerialNumber:
      if (!reading.serial_number) return;
      SerialNumber = *reading.serial_number;
      // Shown whatever its range, so a refused number stays visible behind the dialog.
      ShowMessage(LabelLigne2, text::Format(CheckSerialNumber[Language],
                                            static_cast<unsigned long>(SerialNumber)));
      return;
    case check_stage::kVersion:
      if (reading.version_major && reading.version_minor) {
        VersionMajor = *reading.version_major;
        VersionMinor = *reading.version_minor;
      }
      if (!passed) return;
      ShowMessage(LabelLigne3, CheckVersionBlank[Language]);
      return;
    case check_stage::kStartProgramming:
      ShowMessage(LabelLigne4, CheckPreparingTransmission[Language]);
      return;
    default:
      return;
  }
}

void TFormMj::ProgrammingStarted(const ProgrammingStart& /*start*/) {
  StopAndReport(WM_STEP_DONE, 0);
}

void TFormMj::ChooseImage() {
  const ImageRow* image = engine_.Image();
  const int rows = std::min<int>(engine_.RowCount(), kImageRows);
  for (int row = 0; row < rows; ++row) ImageLines[static_cast<std::size_t>(row)] = image[row];
  ProgressBarProgrammation.SetPosition(0);
  ProgressBarProgrammation.SetSmooth(true);
  ProgressBarProgrammation.SetMax(rows);
}

void TFormMj::RowStarting(std::int32_t done, std::int32_t rows) {
  NextLine = done + 1;
  // Past the last row, the engine refuses the image for want of its end record.
  if (done >= rows) return;
  LabelBarreProgression.SetCaption(
      text::Format(ProgrammingProgress[Language], static_cast<double>(done) / rows * 100.0));
  ProgressBarProgrammation.SetPosition(done + 1);
  // The bar runs one row ahead of the text.
  ProgressBarProgrammation.SetPosition(done + 2);
}

void TFormMj::Ended(const AttemptEnd& end) {
  switch (end.outcome) {
    case Outcome::CutShort:
      return;  // the user's own doing, or the program's end: nothing to show
    case Outcome::Updated:
      // The stamp and the end of programming went out in this tick, before
      // the result screen exists: its question, answered at once, cannot
      // leave them unsent. The timer runs on to the result step's first tick.
      Report(WM_STEP_DONE, 0);
      return;
    default: {
      const OutcomeDialog& dialog = DialogOf(end.outcome);
      StopAndReport(dialog.message, end.outcome == Outcome::LinkFailure
                                        ? static_cast<std::uintptr_t>(end.link_result)
                                        : dialog.reason);
      return;
    }
  }
}
