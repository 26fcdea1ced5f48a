/*
 * Holds one row per Outcome, with its script name, exit status, refusal flag and English and
 * French words. Callers look an outcome up with RowOf, and WordsOf and OutcomeWords build the text
 * from that row. OutcomeWords adds the refusal wording for the device check's refusals.
 */
#include "update/outcome_table.h"

#include <algorithm>
#include <array>

namespace {

// Six rows are refusals, from WrongDevice through TooOld. AlreadyUpdated and NewerInstalled share
// one exit status, and Accepted exits with 0 as Updated does. Rows are found by search, so their
// order does not matter.
constexpr std::array kRows{
    OutcomeRow{Outcome::Updated, "updated", kExitUpdated, false, "updated", "mis à jour"},
    OutcomeRow{Outcome::WrongDevice, "wrong-device", kExitWrongDevice, true, "not the right device",
               "ce n'est pas le bon appareil"},
    OutcomeRow{Outcome::SerialNumber, "serial-number", kExitSerialNumber, true,
               "serial number out of range", "numéro de série hors plage"},
    OutcomeRow{Outcome::AlreadyUpdated, "already-updated", kExitNotOlder, true, "already updated",
               "déjà à jour"},
    OutcomeRow{Outcome::NewerInstalled, "newer-installed", kExitNotOlder, true,
               "a newer version is installed", "une version plus récente est installée"},
    OutcomeRow{Outcome::WrongVariant, "wrong-variant", kExitWrongVariant, true,
               "wrong hardware variant", "mauvaise variante matérielle"},
    OutcomeRow{Outcome::TooOld, "too-old", kExitTooOld, true, "firmware too old to be updated",
               "logiciel trop ancien pour être mis à jour"},
    OutcomeRow{Outcome::PowerOnTimeout, "power-on-timeout", kExitPowerOnTimeout, false,
               "power-on time-out", "délai de mise sous tension dépassé"},
    OutcomeRow{Outcome::LinkFailure, "transmission-failure", kExitTransmissionFailure, false,
               "transmission failure", "échec de transmission"},
    OutcomeRow{Outcome::CutShort, "cut-short", kExitQuit, false, "cut-short", "interrompu"},
    OutcomeRow{Outcome::Accepted, "accepted", kExitUpdated, false, "accepted", "accepté"},
    OutcomeRow{Outcome::VerifyFailed, "verify-failed", kExitVerifyFailed, false, "verify failed",
               "vérification échouée"},
};

}  // namespace

std::span<const OutcomeRow> OutcomeTable() {
  return kRows;
}

// A new Outcome needs a row here, because the search's result is dereferenced without a check.
const OutcomeRow& RowOf(Outcome outcome) {
  // Every outcome has its row: the table test walks them all.
  return *std::find_if(kRows.begin(), kRows.end(),
                       [outcome](const OutcomeRow& row) { return row.outcome == outcome; });
}

const char* WordsOf(Outcome outcome, std::int32_t language) {
  const OutcomeRow& row = RowOf(outcome);
  // Any language but French gets the English words.
  return language == platform::kFrench ? row.french : row.words;
}

std::string OutcomeWords(Outcome outcome, std::int32_t language) {
  static constexpr platform::WordPair kRefused = {"refusé : %s", "refused: %s"};
  const char* words = WordsOf(outcome, language);
  // The pair holds French first, then English. For TooOld in English this gives "refused: firmware
  // too old to be updated", while outcomes that are not refusals, such as LinkFailure, give their
  // words alone.
  return RowOf(outcome).refusal ? platform::Fill(kRefused, language, {words}) : std::string(words);
}
