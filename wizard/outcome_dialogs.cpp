/*
 * Maps each way an update attempt ends to how the window tells it: the message the sequencer
 * posts, the wParam a refusal carries, the box text, its icon kind and its buttons. DialogOf looks
 * a row up by outcome. The sequencer's Ended handles Updated and CutShort itself, and for every
 * other outcome it posts the row's message with the row's reason. For LinkFailure it posts the
 * link's result code instead of the reason.
 */
#include "wizard/outcome_dialogs.h"

#include <algorithm>
#include <array>

#include "wizard/form_messages.h"
#include "wizard/text_catalogue.h"

namespace {

using forms::MsgDlgButtons;
using forms::MsgDlgType;

// There are twelve rows, one per outcome. A reason is read only with WM_DEVICE_REJECTED, so the 0
// in the other rows carries nothing. AlreadyUpdated and NewerInstalled post the same
// REJECT_NOT_OLDER but name different boxes. The refusals and transmission failures offer Yes and
// No, and the power-on time-out offers only OK.
constexpr std::array kDialogs{
    OutcomeDialog{Outcome::Updated, WM_STEP_DONE, 0, nullptr, MsgDlgType::Information,
                  MsgDlgButtons::Ok},
    OutcomeDialog{Outcome::WrongDevice, WM_DEVICE_REJECTED, REJECT_WRONG_DEVICE, &MsgWrongDevice,
                  MsgDlgType::Error, MsgDlgButtons::YesNo},
    OutcomeDialog{Outcome::SerialNumber, WM_DEVICE_REJECTED, REJECT_SERIAL_NUMBER,
                  &MsgInvalidSerialNumber, MsgDlgType::Error, MsgDlgButtons::YesNo},
    OutcomeDialog{Outcome::AlreadyUpdated, WM_DEVICE_REJECTED, REJECT_NOT_OLDER, &MsgAlreadyUpdated,
                  MsgDlgType::Information, MsgDlgButtons::YesNo},
    OutcomeDialog{Outcome::NewerInstalled, WM_DEVICE_REJECTED, REJECT_NOT_OLDER, &MsgNewerInstalled,
                  MsgDlgType::Information, MsgDlgButtons::YesNo},
    OutcomeDialog{Outcome::WrongVariant, WM_DEVICE_REJECTED, REJECT_VARIANT, &MsgWrongVariant,
                  MsgDlgType::Error, MsgDlgButtons::YesNo},
    OutcomeDialog{Outcome::TooOld, WM_DEVICE_REJECTED, REJECT_TOO_OLD, &MsgIncompatibleFirmware,
                  MsgDlgType::Error, MsgDlgButtons::YesNo},
    OutcomeDialog{Outcome::PowerOnTimeout, WM_POWER_ON_TIMEOUT, 0, &MsgConnectionFailed,
                  MsgDlgType::Error, MsgDlgButtons::Ok},
    OutcomeDialog{Outcome::LinkFailure, WM_LINK_FAILURE, 0, &MsgTransmissionFailed,
                  MsgDlgType::Error, MsgDlgButtons::YesNo},
    // Neither is told by a box: the user ended the attempt, or no update was asked for.
    OutcomeDialog{Outcome::CutShort, 0, 0, nullptr, MsgDlgType::Information, MsgDlgButtons::Ok},
    OutcomeDialog{Outcome::Accepted, 0, 0, nullptr, MsgDlgType::Information, MsgDlgButtons::Ok},
    // --verify in the terminal: told as the transmission failure it amounts to, Yes trying again.
    OutcomeDialog{Outcome::VerifyFailed, WM_LINK_FAILURE, 0, &MsgTransmissionFailed,
                  MsgDlgType::Error, MsgDlgButtons::YesNo},
};

}  // namespace

// The span covers the namespace-scope array, which lasts for the whole run, so callers may keep
// it.
std::span<const OutcomeDialog> OutcomeDialogs() {
  return kDialogs;
}

// This is a linear search that returns the first row whose outcome matches, so a duplicated
// outcome would always get its earlier row.
const OutcomeDialog& DialogOf(Outcome outcome) {
  // Every outcome has its row: the table test walks them all.
  return *std::find_if(kDialogs.begin(), kDialogs.end(),
                       [outcome](const OutcomeDialog& row) { return row.outcome == outcome; });
}
