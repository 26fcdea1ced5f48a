// The update sequencer: each tick of TimerGestionSerie does one short piece
// of the current step's work, a stage of the update engine, and reports
// through messages posted to the form. It never changes Step itself, and it
// stops the timer in the same tick in which it reports a failure, so no tick
// runs behind a dialog. On the programming step, the variant's image is
// copied into the form's rows and each tick hands one row to the engine.
#include <cstddef>
#include <cstdint>

#include "forms/application.h"
#include "text/text.h"
#include "wizard/Tformmj.h"
#include "wizard/outcome_table.h"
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

void TFormMj::StopAndReportEnding() {
  const AttemptEnd& end = *engine_.Ending();
  const OutcomeRow& row = RowOf(end.outcome);
  StopAndReport(row.message, end.outcome == Outcome::LinkFailure
                                 ? static_cast<std::uintptr_t>(end.link_result)
                                 : row.reason);
}

void TFormMj::WaitForPowerOn() {
  // Waiting cannot make a port openable that is missing, refused or taken.
  if (engine_.OpenPort() == Stage::Ended) {
    StopAndReportEnding();
    return;
  }
  const Stage stage = engine_.PowerOnTick();
  if (stage == Stage::Passed) Report(WM_STEP_DONE, 0);
  if (stage == Stage::Ended) StopAndReportEnding();  // the engine closed the link

  ProgressBarProgrammation.SetPosition(engine_.PowerOnTicks());
  const double remaining =
      kPowerOnSeconds - ProgressBarProgrammation.Position() * kSecondsPerPowerOnTick;
  LabelBarreProgression.SetCaption(
      text::Format(WaitRemainingTime[Language], Link.DeviceName(), remaining));
}

void TFormMj::CheckDevice() {
  switch (SubStep) {
    case check_stage::kIdentity:
      if (engine_.CheckIdentity() != Stage::Passed) {
        StopAndReportEnding();
        return;
      }
      SubStep = check_stage::kVariant;
      LabelLigne1.SetCaption(CheckModelCorrect[Language]);
      LabelLigne1.SetVisible(true);
      return;

    case check_stage::kVariant: {
      const Stage stage = engine_.ReadVariant();
      if (engine_.Reading().variant) Variant = *engine_.Reading().variant;
      if (stage != Stage::Passed) {
        StopAndReportEnding();
        return;
      }
      ChooseImage();
      SubStep = check_stage::kSerialNumber;
    }
      [[fallthrough]];  // a good variant goes straight on to the serial number

    case check_stage::kSerialNumber: {
      const Stage stage = engine_.ReadSerialNumber();
      if (!engine_.Reading().serial_number) {
        StopAndReportEnding();
        return;
      }
      SerialNumber = *engine_.Reading().serial_number;
      SubStep = check_stage::kVersion;
      // Shown before the range test, so a refused number stays visible behind the dialog.
      LabelLigne2.SetCaption(
          text::Format(CheckSerialNumber[Language], static_cast<unsigned long>(SerialNumber)));
      LabelLigne2.SetVisible(true);
      if (stage != Stage::Passed) StopAndReportEnding();
      return;
    }

    case check_stage::kVersion: {
      const Stage stage = engine_.ReadVersion();
      const DeviceReading& reading = engine_.Reading();
      if (reading.version_major && reading.version_minor) {
        VersionMajor = *reading.version_major;
        VersionMinor = *reading.version_minor;
      }
      if (stage != Stage::Passed) {
        StopAndReportEnding();
        return;
      }
      LabelLigne3.SetCaption(CheckVersionBlank[Language]);
      LabelLigne3.SetVisible(true);
      SubStep = check_stage::kStartProgramming;
      return;
    }

    case check_stage::kStartProgramming:
      LabelLigne4.SetCaption(CheckPreparingTransmission[Language]);
      LabelLigne4.SetVisible(true);
      if (engine_.StartProgramming() != Stage::Passed) {
        StopAndReportEnding();
        return;
      }
      for (UpdateObserver* observer : observers_)
        observer->ProgrammingStarted(ProgrammingStart{.asked_rate = options_.programming_rate,
                                                      .line_rate = engine_.LineRate()});
      StopAndReport(WM_STEP_DONE, 0);
      return;

    default:
      return;
  }
}

void TFormMj::EndOfProgramming() {
  // The loader heard the end of programming with the last row (ProgramNextRow).
  TimerGestionSerie.SetEnabled(false);
  EndAttempt(AttemptEnd{.outcome = Outcome::Updated});
}

bool TFormMj::ChooseImage() {
  const ImageRow* image = engine_.Image();
  if (image == nullptr) return false;

  int rows = 0;
  while (rows < kImageRows && image[rows][0] != '\0') {
    ImageLines[static_cast<std::size_t>(rows)] = image[rows];
    ++rows;
  }
  ProgressBarProgrammation.SetPosition(0);
  ProgressBarProgrammation.SetSmooth(true);
  ProgressBarProgrammation.SetMax(rows);
  return true;
}

void TFormMj::ProgramRows() {
  if (!engine_.RowsBackToBack()) {
    ProgramNextRow();
    return;
  }
  // As many rows as fit in a slice; between slices the window handles its
  // events and repaints the bar.
  const std::uint32_t start = clock_.GetTickCount();
  while (ProgramNextRow() && clock_.GetTickCount() - start < kBackToBackSliceMs) {
  }
}

bool TFormMj::ProgramNextRow() {
  const int row_index = NextLine;
  NextLine = row_index + 1;
  const int row_count = ProgressBarProgrammation.Max();

  // Past the last row, the engine refuses the image for want of its end record.
  if (row_index < row_count) {
    LabelBarreProgression.SetCaption(text::Format(
        ProgrammingProgress[Language], static_cast<double>(row_index) / row_count * 100.0));
    ProgressBarProgrammation.SetPosition(row_index + 1);
    // The bar runs one row ahead of the text.
    ProgressBarProgrammation.SetPosition(row_index + 2);
  }
  const char* row =
      row_index < row_count ? ImageLines[static_cast<std::size_t>(row_index)] : nullptr;
  switch (engine_.ProgramRow(row, row_index + 1)) {
    case Stage::Passed:
      return true;
    case Stage::Ended:
      // The end record's stamp and end of programming went out in this tick,
      // before the result screen exists: its question, answered at once,
      // cannot leave them unsent.
      if (engine_.Ending()->outcome == Outcome::Updated) {
        Report(WM_STEP_DONE, 0);
      } else {
        StopAndReportEnding();
      }
      return false;
    case Stage::Waiting:
      break;
  }
  return false;
}
