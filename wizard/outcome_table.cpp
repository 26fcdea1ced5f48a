/*
 * Holds one row per way an attempt ends, joining its script name, exit status, refusal flag,
 * English words, posted message, reason and box. Lookups go through RowOf, which is a linear
 * search. OutcomeWords builds the history and terminal text from a row. RefusalOf turns a
 * WM_DEVICE_REJECTED reason back into an outcome, using the version read from the device.
 */
#include "wizard/outcome_table.h"

#include <algorithm>
#include <array>

#include "update/firmware_images.h"
#include "wizard/form_messages.h"
#include "wizard/text_catalogue.h"

namespace {

using forms::MsgDlgButtons;
using forms::MsgDlgType;

// There are ten rows. The refusal flag is true for the six device-check refusals and false for the
// rest, and both OutcomeWords and RefusalOf key on that flag. AlreadyUpdated and NewerInstalled
// share kExitNotOlder and REJECT_NOT_OLDER.
constexpr std::array kRows{
    OutcomeRow{Outcome::Updated, "updated", kExitUpdated, false, "updated", WM_STEP_DONE, 0,
               nullptr, MsgDlgType::Information, MsgDlgButtons::Ok},
    OutcomeRow{Outcome::WrongDevice, "wrong-device", kExitWrongDevice, true, "not the right device",
               WM_DEVICE_REJECTED, REJECT_WRONG_DEVICE, &MsgWrongDevice, MsgDlgType::Error,
               MsgDlgButtons::YesNo},
    OutcomeRow{Outcome::SerialNumber, "serial-number", kExitSerialNumber, true,
               "serial number out of range", WM_DEVICE_REJECTED, REJECT_SERIAL_NUMBER,
               &MsgInvalidSerialNumber, MsgDlgType::Error, MsgDlgButtons::YesNo},
    OutcomeRow{Outcome::AlreadyUpdated, "already-updated", kExitNotOlder, true, "already updated",
               WM_DEVICE_REJECTED, REJECT_NOT_OLDER, &MsgAlreadyUpdated, MsgDlgType::Information,
               MsgDlgButtons::YesNo},
    OutcomeRow{Outcome::NewerInstalled, "newer-installed", kExitNotOlder, true,
               "a newer version is installed", WM_DEVICE_REJECTED, REJECT_NOT_OLDER,
               &MsgNewerInstalled, MsgDlgType::Information, MsgDlgButtons::YesNo},
    OutcomeRow{Outcome::WrongVariant, "wrong-variant", kExitWrongVariant, true,
               "wrong hardware variant", WM_DEVICE_REJECTED, REJECT_VARIANT, &MsgWrongVariant,
               MsgDlgType::Error, MsgDlgButtons::YesNo},
    OutcomeRow{Outcome::TooOld, "too-old", kExitTooOld, true, "firmware too old to be updated",
               WM_DEVICE_REJECTED, REJECT_TOO_OLD, &MsgIncompatibleFirmware, MsgDlgType::Error,
               MsgDlgButtons::YesNo},
    OutcomeRow{Outcome::PowerOnTimeout, "power-on-timeout", kExitPowerOnTimeout, false,
               "power-on time-out", WM_POWER_ON_TIMEOUT, 0, &MsgConnectionFailed, MsgDlgType::Error,
               MsgDlgButtons::Ok},
    OutcomeRow{Outcome::LinkFailure, "transmission-failure", kExitTransmissionFailure, false,
               "transmission failure", WM_LINK_FAILURE, 0, &MsgTransmissionFailed,
               MsgDlgType::Error, MsgDlgButtons::YesNo},
    OutcomeRow{Outcome::CutShort, "cut-short", kExitQuit, false, "quit", 0, 0, nullptr,
               MsgDlgType::Information, MsgDlgButtons::Ok},
};

}  // namespace

std::span<const OutcomeRow> OutcomeTable() {
  return kRows;
}

// Returns the first row whose outcome matches; the iterator it finds is dereferenced unchecked.
const OutcomeRow& RowOf(Outcome outcome) {
  // Every outcome has its row: the table test walks them all.
  return *std::find_if(kRows.begin(), kRows.end(),
                       [outcome](const OutcomeRow& row) { return row.outcome == outcome; });
}

std::string OutcomeWords(Outcome outcome) {
  const OutcomeRow& row = RowOf(outcome);
  // For example, TooOld gives "refused: firmware too old to be updated", while LinkFailure, which
  // is no refusal, gives "transmission failure" alone.
  return row.refusal ? std::string("refused: ") + row.words : std::string(row.words);
}

Outcome RefusalOf(std::uintptr_t reason, unsigned major, unsigned minor) {
  // Two refusals share this reason, so the version decides between them. A version equal to
  // kInstalledMajor.kInstalledMinor means the device already has this update, and any other
  // version counts as a newer one.
  if (reason == REJECT_NOT_OLDER) {
    return major == static_cast<unsigned>(kInstalledMajor) &&
                   minor == static_cast<unsigned>(kInstalledMinor)
               ? Outcome::AlreadyUpdated
               : Outcome::NewerInstalled;
  }
  // Only refusal rows are matched. That keeps the reason 0 of Updated, PowerOnTimeout, LinkFailure
  // and CutShort from being taken for REJECT_WRONG_DEVICE. For example, reason 3 gives
  // WrongVariant and reason 6 gives TooOld.
  for (const OutcomeRow& row : kRows) {
    if (row.refusal && row.reason == reason) return row.outcome;
  }
  // Reasons that no refusal row carries, such as 4 or 5, end here.
  return Outcome::WrongDevice;  // as the box of an unknown reason has always said
}
