// The window's outcome dialogs walked whole: every outcome has one row, and
// what each row gives agrees with the messages the sequencer posts, the
// reasons the handlers are given and the boxes the window shows.
#include "wizard/outcome_dialogs.h"

#include <gtest/gtest.h>

#include <set>

#include "update/outcome_table.h"
#include "wizard/form_messages.h"
#include "wizard/text_catalogue.h"

namespace {

TEST(OutcomeDialogsTest, EveryOutcomeHasOneRowThatAgreesWithItsOutcome) {
  std::set<Outcome> seen;
  for (const OutcomeDialog& row : OutcomeDialogs()) {
    const OutcomeRow& outcome = RowOf(row.outcome);
    SCOPED_TRACE(outcome.words);
    EXPECT_TRUE(seen.insert(row.outcome).second) << "one row per outcome";
    EXPECT_EQ(&DialogOf(row.outcome), &row);
    // A refusal is posted with its reason and shows a Yes/No box asking for another device.
    EXPECT_EQ(outcome.refusal, row.message == WM_DEVICE_REJECTED);
    if (outcome.refusal) {
      EXPECT_EQ(row.buttons, forms::MsgDlgButtons::YesNo);
    }
    // Only the ends that leave the wizard on a step of its own show no box.
    EXPECT_EQ(row.dialog == nullptr, row.outcome == Outcome::Updated ||
                                         row.outcome == Outcome::CutShort ||
                                         row.outcome == Outcome::Accepted);
  }
  EXPECT_EQ(seen.size(), OutcomeTable().size());
}

// WM_DEVICE_REJECTED's wParam is the documented reason code of each refusal;
// a device already updated and one with a newer version share theirs.
TEST(OutcomeDialogsTest, RefusalsArePostedWithTheirReasonCodes) {
  const struct {
    Outcome outcome;
    std::uintptr_t reason;
  } reasons[] = {{Outcome::WrongDevice, 0},    {Outcome::SerialNumber, 1},
                 {Outcome::AlreadyUpdated, 2}, {Outcome::NewerInstalled, 2},
                 {Outcome::WrongVariant, 3},   {Outcome::TooOld, 6}};
  for (const auto& r : reasons) EXPECT_EQ(DialogOf(r.outcome).reason, r.reason);
}

// The dialogs as the documents pair them: information for a device already
// up to date, errors for the rest; OK alone after the power-on wait.
TEST(OutcomeDialogsTest, TheBoxesAreTheOnesTheWindowShows) {
  const struct {
    Outcome outcome;
    const TextPair* text;
    forms::MsgDlgType kind;
    forms::MsgDlgButtons buttons;
  } boxes[] = {
      {Outcome::WrongDevice, &MsgWrongDevice, forms::MsgDlgType::Error,
       forms::MsgDlgButtons::YesNo},
      {Outcome::AlreadyUpdated, &MsgAlreadyUpdated, forms::MsgDlgType::Information,
       forms::MsgDlgButtons::YesNo},
      {Outcome::NewerInstalled, &MsgNewerInstalled, forms::MsgDlgType::Information,
       forms::MsgDlgButtons::YesNo},
      {Outcome::PowerOnTimeout, &MsgConnectionFailed, forms::MsgDlgType::Error,
       forms::MsgDlgButtons::Ok},
      {Outcome::LinkFailure, &MsgTransmissionFailed, forms::MsgDlgType::Error,
       forms::MsgDlgButtons::YesNo},
  };
  for (const auto& box : boxes) {
    const OutcomeDialog& row = DialogOf(box.outcome);
    SCOPED_TRACE(RowOf(box.outcome).words);
    EXPECT_EQ(row.dialog, box.text);
    EXPECT_EQ(row.kind, box.kind);
    EXPECT_EQ(row.buttons, box.buttons);
  }
}

}  // namespace
