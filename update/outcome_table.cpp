#include "update/outcome_table.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array kRows{
    OutcomeRow{Outcome::Updated, "updated", kExitUpdated, false, "updated"},
    OutcomeRow{Outcome::WrongDevice, "wrong-device", kExitWrongDevice, true,
               "not the right device"},
    OutcomeRow{Outcome::SerialNumber, "serial-number", kExitSerialNumber, true,
               "serial number out of range"},
    OutcomeRow{Outcome::AlreadyUpdated, "already-updated", kExitNotOlder, true, "already updated"},
    OutcomeRow{Outcome::NewerInstalled, "newer-installed", kExitNotOlder, true,
               "a newer version is installed"},
    OutcomeRow{Outcome::WrongVariant, "wrong-variant", kExitWrongVariant, true,
               "wrong hardware variant"},
    OutcomeRow{Outcome::TooOld, "too-old", kExitTooOld, true, "firmware too old to be updated"},
    OutcomeRow{Outcome::PowerOnTimeout, "power-on-timeout", kExitPowerOnTimeout, false,
               "power-on time-out"},
    OutcomeRow{Outcome::LinkFailure, "transmission-failure", kExitTransmissionFailure, false,
               "transmission failure"},
    OutcomeRow{Outcome::CutShort, "cut-short", kExitQuit, false, "cut-short"},
    OutcomeRow{Outcome::Accepted, "accepted", kExitUpdated, false, "accepted"},
    OutcomeRow{Outcome::VerifyFailed, "verify-failed", kExitVerifyFailed, false, "verify failed"},
};

}  // namespace

std::span<const OutcomeRow> OutcomeTable() {
  return kRows;
}

const OutcomeRow& RowOf(Outcome outcome) {
  // Every outcome has its row: the table test walks them all.
  return *std::find_if(kRows.begin(), kRows.end(),
                       [outcome](const OutcomeRow& row) { return row.outcome == outcome; });
}

std::string OutcomeWords(Outcome outcome) {
  const OutcomeRow& row = RowOf(outcome);
  return row.refusal ? std::string("refused: ") + row.words : std::string(row.words);
}
