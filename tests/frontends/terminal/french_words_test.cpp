// The program's own words on the terminal and standard error follow the
// wizard's language as it is at the time: French until --lang, the settings
// file or a click at the language step says otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/terminal_run.h"
#include "update/outcome_table.h"

namespace {

using kst_test::Count;
using kst_test::TerminalRun;

constexpr const char* kSettingsPath = "C:\\WINDOWS\\ZerbiumV1.CFG";

TEST(FrenchWordsTest, ProgressLineAndNoticeFollowTheWizardsLanguage) {
  const struct {
    const char* label;
    std::int32_t language;  // --lang
    const char* settings;   // the settings file, nullptr for none
    const char* script;     // "" : --port 4 --no
    bool french;
  } cases[] = {
      {"nothing chosen", -1, nullptr, "", true},
      {"--lang fr", 0, nullptr, "", true},
      {"settings file in French", -1, "Langue=0;", "", true},
      {"--lang en over a French settings file", 1, "Langue=0;", "", false},
      {"French clicked at the language step", -1, "Langue=1;",
       "1\ns\ns\ns\ns\nCOM4\nSuivant\nConnexion\nNon\n", true},
      {"English clicked at the language step", 0, nullptr, "2\nn\nn\nn\nn\nCOM4\nNext\nc\nn\n",
       false},
  };
  const std::string french_notice =
      "La ligne n'a pas pu passer à 115200 bauds : programmation à 9600 bauds.\n";
  const std::string english_notice =
      "The line could not be switched to 115200 baud: programming at 9600 baud.\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TerminalRun run;
    run.AddDevice().faults().keeps_rate_after_ack = true;
    run.update.programming_rate = 115200;
    run.language = c.language;
    if (c.settings != nullptr) run.system.files[kSettingsPath] = c.settings;
    if (std::string(c.script).empty()) {
      run.update.port = 4;
      run.options.yes_no_answer = forms::ModalResult::No;
    }
    EXPECT_EQ(run.Run(c.script), kExitUpdated) << run.Output();
    const std::string output = run.Output();
    EXPECT_EQ(Count(output, " left\n") > 0, !c.french) << output;
    EXPECT_EQ(Count(output, "  reste ") > 0, c.french) << output;
    EXPECT_EQ(Count(output, french_notice), c.french ? 1 : 0) << output;
    EXPECT_EQ(Count(output, english_notice), c.french ? 0 : 1) << output;
  }
}

// Standard error in French: the port that never shows up, and one that will
// not open with the system's advice, asked again in French; the history keeps
// its English.
TEST(FrenchWordsTest, ErrorsInFrenchWhileTheHistoryStaysEnglish) {
  TerminalRun missing;
  missing.language = 0;
  missing.update.port = 7;
  missing.system.port_advice = "install the adapter's driver";
  missing.system.french_port_advice = "installez le pilote de l'adaptateur";
  EXPECT_EQ(missing.Run(""), kExitStartUpError);
  EXPECT_EQ(missing.errors.str(),
            "COM7 : ce port série n'existe pas\ninstallez le pilote de l'adaptateur\n");

  TerminalRun held;
  held.language = 0;
  held.system.data_directory = "/data";
  held.system.port_advice = "the system's advice";
  held.system.french_port_advice = "l'avis du système";
  held.history = true;
  held.AddDevice();
  ASSERT_NE(held.serial.CreateFileA("\\\\.\\COM4"), platform::kInvalidHandle);
  held.update.port = 4;
  EXPECT_EQ(held.Run(""), kExitPowerOnTimeout) << held.Output();
  // The link's words too, then what the device holds and what to do.
  EXPECT_EQ(held.errors.str(),
            "Connect : accès refusé : le port est occupé ou non autorisé (5)\nl'avis du système\n"
            "Le Satellite de la KST90 SII contient maintenant : rien de changé.\n"
            "À faire : libérez le port (voir plus haut), puis Kst90VIIMj3_5Daz --port COM4\n");
  EXPECT_EQ(held.system.advised_errors, (std::vector<std::uint32_t>{5, 5}));
  std::string history;
  for (const auto& [path, text] : held.system.files) history += text;
  EXPECT_NE(history.find("the system's advice"), std::string::npos) << history;
  EXPECT_EQ(history.find("avis"), std::string::npos) << history;
}

}  // namespace
