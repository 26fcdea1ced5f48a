// The firmware image as the programming step sends it: the variant's image
// copied into the form's rows, then each tick one row handed to the update
// engine, with the progress shown.
#include <cstddef>
#include <cstdint>

#include "text/text.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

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
