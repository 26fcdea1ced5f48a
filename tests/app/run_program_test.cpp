// Start-up through RunProgram on the headless backend.
#include "app/run_program.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/headless_wizard.h"

namespace {

// RunProgram reads the language from this path. Tests put contents there through the headless
// system's files map, or lock the path so that opening it fails.
const char* const kSettingsPath = "C:\\WINDOWS\\ZerbiumV1.CFG";

// Each test gets its own HeadlessWizard. Run records what the wizard shows on one pass of the
// loop, then quits through the Quit button.
class RunProgramTest : public ::testing::Test {
 protected:
  // Runs the program; the loop handler notes the wizard's language and quits.
  int Run() {
    // The handler runs on each pass of the application loop, and the click on ButtonQuitter ends
    // the loop. So loops counts how many times the wizard was actually shown.
    w.backend.SetLoopHandler([this] {
      ++loops;
      language = FormMj->Language;
      caption = FormMj->LabelTitreEtape.Caption();
      EXPECT_TRUE(FormMj->Visible());
      EXPECT_NE(FormAPropos, nullptr);
      EXPECT_TRUE(w.backend.Click(FormMj->ButtonQuitter));
    });
    return RunProgram(w.backend, w.services);
  }

  kst_test::HeadlessWizard w;
  int loops = 0;
  // This stays -1 until the handler runs, so a language of 0 can be told apart from none seen.
  int language = -1;
  std::string caption;
};

// With no settings file in the headless system, the language falls back to 0 and no dialog is
// shown.
TEST_F(RunProgramTest, WithoutSettingsFileTheWizardOpensInFrench) {
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(language, 0);
  EXPECT_EQ(caption, "Mise \xE0 jour du Satellite de la KST90 SII");
  EXPECT_TRUE(w.backend.Dialogs().empty());
  // The application object destroyed both forms and cleared their references.
  EXPECT_EQ(FormMj, nullptr);
  EXPECT_EQ(FormAPropos, nullptr);
}

TEST_F(RunProgramTest, LanguageFromTheSettingsFile) {
  struct Case {
    const char* contents;
    int language;
  };
  // A fresh HeadlessWizard for each case, because each run ends by destroying the forms. The first
  // case shows that other entries and spaces around the key and value are read past. The third
  // shows that 2 falls back to 0.
  for (const Case& c :
       {Case{"Mode=3;Langue = 1 ;", 1}, Case{"Langue=0;", 0}, Case{"Langue=2;", 0}}) {
    kst_test::HeadlessWizard run;
    run.system.files[kSettingsPath] = c.contents;
    int seen = -1;
    run.backend.SetLoopHandler([&] {
      seen = FormMj->Language;
      // Closing the main form ends the run, just as Quit does in Run.
      FormMj->Close();
    });
    EXPECT_EQ(RunProgram(run.backend, run.services), 0);
    EXPECT_EQ(seen, c.language) << c.contents;
  }
}

// A locked file still returns 0: one error box is shown and the loop is never entered.
TEST_F(RunProgramTest, UnopenableSettingsFileEndsTheProgramWithOneErrorBox) {
  w.system.locked.insert(kSettingsPath);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(loops, 0);  // the wizard was never shown
  ASSERT_EQ(w.backend.Dialogs().size(), 1U);
  const forms::DialogRequest& box = w.backend.Dialogs()[0].request;
  EXPECT_EQ(box.caption, "Kst90VIIMj3_5Daz");
  EXPECT_EQ(box.text, std::string("Impossible d'ouvrir le fichier ") + kSettingsPath);
  EXPECT_EQ(box.kind, forms::MsgDlgType::Error);
  EXPECT_EQ(box.buttons, forms::MsgDlgButtons::Ok);
}

TEST_F(RunProgramTest, FailureOfAnotherKindLeavingTheLoopShowsAnEmptyErrorBox) {
  // The thrown int is not a std::exception. It still leaves the loop and is caught: an error box
  // with empty text is shown, and 0 is returned.
  w.backend.SetLoopHandler([] { throw 42; });
  EXPECT_EQ(RunProgram(w.backend, w.services), 0);
  ASSERT_EQ(w.backend.Dialogs().size(), 1U);
  EXPECT_EQ(w.backend.Dialogs()[0].request.caption, "Kst90VIIMj3_5Daz");
  EXPECT_EQ(w.backend.Dialogs()[0].request.text, "");
}

}  // namespace
