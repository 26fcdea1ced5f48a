// The outcome table walked whole: every outcome has one row, with the exit
// status the help promises and the words the history and terminal print.
#include "update/outcome_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "update/attempt_report.h"

namespace {

TEST(OutcomeTableTest, EveryOutcomeHasOneRowAndRefusalsTheirOwnStatuses) {
  std::set<Outcome> seen;
  std::set<std::string> names;
  // For each row: its outcome and its name must not have been seen before, RowOf must return this
  // very element rather than a copy, and a refusal must exit with a status of 10 or more.
  for (const OutcomeRow& row : OutcomeTable()) {
    SCOPED_TRACE(row.words);
    EXPECT_TRUE(seen.insert(row.outcome).second) << "one row per outcome";
    EXPECT_TRUE(names.insert(row.name).second) << "one name per outcome";
    EXPECT_EQ(&RowOf(row.outcome), &row);
    if (row.refusal) {
      EXPECT_GE(row.exit_status, 10);
    }
  }
  // Together with the uniqueness check, this count means the table covers each outcome value from
  // 0 through VerifyFailed.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(Outcome::VerifyFailed) + 1);
  // The statuses the help lists.
  EXPECT_EQ(RowOf(Outcome::Updated).exit_status, 0);
  EXPECT_EQ(RowOf(Outcome::CutShort).exit_status, 1);
  EXPECT_EQ(RowOf(Outcome::LinkFailure).exit_status, 3);
  EXPECT_EQ(RowOf(Outcome::PowerOnTimeout).exit_status, 4);
  // The two refusals share one exit status.
  EXPECT_EQ(RowOf(Outcome::AlreadyUpdated).exit_status, RowOf(Outcome::NewerInstalled).exit_status);
}

TEST(OutcomeTableTest, AnAttemptIsToldInOneLineOfWords) {
  EXPECT_EQ(OutcomeWords(Outcome::TooOld), "refused: firmware too old to be updated");
  // The words join the outcome, the operation and its row, the link result's meaning and the raw
  // code; 100002 reads "no reply within the time-outs".
  const AttemptEnd failure{.outcome = Outcome::LinkFailure,
                           .link_result = 100002,
                           .operation = {"WriteProgramWord", 123}};
  EXPECT_EQ(AttemptWords(failure),
            "transmission failure: WriteProgramWord, row 123: no reply within the time-outs "
            "(100002)");
  // A port that would not open names why; a device that never answered needs no more.
  EXPECT_EQ(
      AttemptWords(AttemptEnd{
          .outcome = Outcome::PowerOnTimeout, .link_result = 100002, .operation = {"Connect", 0}}),
      "power-on time-out");
  // SerialNumberText pads to ten digits, and an absent serial gives an empty text.
  EXPECT_EQ(SerialNumberText(42u), "0000000042");
  EXPECT_EQ(SerialNumberText(std::nullopt), "");
  // Only a cut-short attempt while the loader was programming counts as leaving a partial image; a
  // link failure in the same state does not.
  EXPECT_TRUE(LeftPartialImage(
      AttemptEnd{.outcome = Outcome::CutShort, .loader_state = kLoaderProgramming}));
  EXPECT_FALSE(LeftPartialImage(
      AttemptEnd{.outcome = Outcome::LinkFailure, .loader_state = kLoaderProgramming}));
}

// What a technician reads on standard error, in the run's language.
TEST(OutcomeTableTest, PartialImageAndMismatchLinesInEitherLanguage) {
  // older reads 3.4, while this_version reads 3.5, the version named in its line; only the second
  // asks for --reinstall.
  AttemptEnd older{.outcome = Outcome::CutShort, .loader_state = kLoaderProgramming};
  older.device.version_major = 3u;
  older.device.version_minor = 4u;
  AttemptEnd this_version = older;
  this_version.device.version_minor = 5u;
  // The line shows the address in decimal and both byte values in upper-case hex.
  const VerifyMismatch mismatch{.address = 18, .expected = 0x34, .read = 0xCB};
  const AttemptEnd verified{.outcome = Outcome::Updated,
                            .version_after = VersionAfter{.major = 3, .minor = 5, .read = true}};
  const struct {
    const char* label;
    // Each case is a function of the language, so both languages are run on the same inputs.
    std::function<std::string(std::int32_t language)> line;
    std::string english;
    std::string french;
  } cases[] = {
      {"partial image, older version",
       [&](auto language) { return PartialImageLine(older, language); },
       "The update was cut short during programming: the Satellite de la KST90 SII now holds a "
       "partial image and must be updated again: run the update again.",
       "La mise à jour a été interrompue pendant la programmation : le Satellite de la KST90 SII "
       "contient maintenant une image partielle et doit être mis à jour de nouveau : relancez la "
       "mise à jour."},
      {"partial image, this version",
       [&](auto language) { return PartialImageLine(this_version, language); },
       "The update was cut short during programming: the Satellite de la KST90 SII now holds a "
       "partial image and must be updated again: run the update again with --reinstall, as the "
       "device may still read version 3.5.",
       "La mise à jour a été interrompue pendant la programmation : le Satellite de la KST90 SII "
       "contient maintenant une image partielle et doit être mis à jour de nouveau : relancez la "
       "mise à jour avec --reinstall, car l'appareil peut encore indiquer la version 3.5."},
      {"mismatch", [&](auto language) { return MismatchLine(mismatch, language); },
       "data byte 18: wrote 0x34, read 0xCB", "octet de données 18 : écrit 0x34, lu 0xCB"},
      {"verified", [&](auto language) { return VerifiedLine(verified, language); },
       "Verify: program words acknowledged by the loader (cannot be read back); data and EEPROM "
       "bytes read back and compared.",
       "Vérification : mots de programme acquittés par le chargeur (ils ne peuvent pas être "
       "relus) ; octets de données et d'EEPROM relus et comparés."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each line is checked in English and in French.
    EXPECT_EQ(c.line(platform::kEnglish), c.english);
    EXPECT_EQ(c.line(platform::kFrench), c.french);
  }
  // Without a language, as the history and a batch's lines have it.
  EXPECT_EQ(PartialImageLine(older), cases[0].english);
  // Only what was read back is told as proven.
  AttemptEnd written_only = verified;
  written_only.version_after->read = false;
  EXPECT_EQ(VerifiedLine(written_only), "");
}

}  // namespace
