// The outcome table walked whole: every outcome has one row, and what each
// row gives agrees with the messages the sequencer posts, the boxes the
// window shows and the exit statuses the help promises.
#include "wizard/outcome_table.h"

#include <gtest/gtest.h>

#include <set>

#include "wizard/form_messages.h"
#include "wizard/text_catalogue.h"

namespace {

TEST(OutcomeTableTest, EveryOutcomeHasOneRowThatAgreesWithItself) {
  std::set<Outcome> seen;
  for (const OutcomeRow& row : OutcomeTable()) {
    SCOPED_TRACE(row.words);
    EXPECT_TRUE(seen.insert(row.outcome).second) << "one row per outcome";
    EXPECT_EQ(&RowOf(row.outcome), &row);
    // A refusal is posted with its reason and shows a Yes/No box asking for another device.
    EXPECT_EQ(row.refusal, row.message == WM_DEVICE_REJECTED);
    if (row.refusal) {
      EXPECT_EQ(row.buttons, forms::MsgDlgButtons::YesNo);
      EXPECT_GE(row.exit_status, 10);
    }
    // Only the ends that leave the wizard on a step of its own show no box.
    EXPECT_EQ(row.dialog == nullptr,
              row.outcome == Outcome::Updated || row.outcome == Outcome::CutShort);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(Outcome::CutShort) + 1);
}

// Each WM_DEVICE_REJECTED reason comes back to the refusal that sent it;
// the version read tells "already updated" from "newer".
TEST(OutcomeTableTest, RejectionReasonsComeBackToTheirRefusals) {
  for (const OutcomeRow& row : OutcomeTable()) {
    if (!row.refusal) continue;
    const unsigned minor = row.outcome == Outcome::AlreadyUpdated ? 5 : 6;
    EXPECT_EQ(RefusalOf(row.reason, 3, minor), row.outcome) << row.words;
  }
  EXPECT_EQ(OutcomeWords(Outcome::TooOld), "refused: firmware too old to be updated");
  EXPECT_EQ(OutcomeWords(Outcome::LinkFailure), "transmission failure");
}

// The dialogs as the documents pair them: information for a device already
// up to date, errors for the rest; OK alone after the power-on wait.
TEST(OutcomeTableTest, TheBoxesAreTheOnesTheWindowShows) {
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
    const OutcomeRow& row = RowOf(box.outcome);
    SCOPED_TRACE(row.words);
    EXPECT_EQ(row.dialog, box.text);
    EXPECT_EQ(row.kind, box.kind);
    EXPECT_EQ(row.buttons, box.buttons);
  }
}

}  // namespace
