// Construction, the moves between steps, the language change and Quit.
#include <gtest/gtest.h>

#include <string>

#include "testkit/headless_wizard.h"
#include "text/text.h"

namespace {

// Each test gets a fresh HeadlessWizard. SetUp calls ListAdapter before any Start, which gives the
// default port map that the port-step tests below rely on.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override { w.ListAdapter(); }
  // Calls NextStep directly instead of clicking Next, so it also passes steps where Next is
  // disabled or needs a selection, such as step 7 on the way to kDeviceCheck. A target of 1 or
  // less returns the form still on step 1.
  TFormMj& GoTo(int step) {
    TFormMj& f = w.Start();
    while (f.Step < step) f.NextStep();
    return f;
  }
  kst_test::HeadlessWizard w;
};

TEST_F(NavigationTest, NewFormStartsOnStepOneInFrench) {
  TFormMj& f = w.Start();
  EXPECT_EQ(f.Step, step::kLanguage);
  EXPECT_EQ(f.Language, 0);
  EXPECT_EQ(f.SubStep, check_stage::kIdentity);
  EXPECT_EQ(f.ImageWidth, 362);
  EXPECT_EQ(f.SelectedPort, 0);
  EXPECT_EQ(f.NextLine, 0);
  // No image rows are loaded until an update image is chosen, so every entry starts null.
  for (const char* row : f.ImageLines) ASSERT_EQ(row, nullptr);
  EXPECT_EQ(f.PreferredPort, "COM4 : VORANEX");
  EXPECT_TRUE(f.PortList->Sorted());
  EXPECT_EQ(f.TimerGestionSerie.Interval(), interval_ms::kPortScan);
  EXPECT_TRUE(f.TimerGestionSerie.Enabled());
  EXPECT_FALSE(f.ListBoxSelectLangPort.MultiSelect());
  EXPECT_FALSE(f.ListBoxSelectLangPort.ExtendedSelect());
  EXPECT_FALSE(f.ListBoxSelectLangPort.Sorted());
  EXPECT_EQ(f.ClientWidth(), 575);
  EXPECT_EQ(f.ClientHeight(), 421);
  EXPECT_EQ(f.ButtonQuitter.Hint(), "permet de quitter la mise \xE0 jours");
  EXPECT_EQ(f.EditEtape.Text(), "Etape n\xB0 1 sur 10");
}

// With only COM1 in the map, no entry matches PreferredPort, so nothing is preselected. Next is
// enabled and the click goes through, but the step and its title stay put. Clicking entry 0
// ("COM1") parses the number after "COM", so SelectedPort becomes 1.
TEST_F(NavigationTest, NextOnThePortStepNeedsASelectedEntry) {
  w.port_map.Set({{"\\Device\\Serial0", "COM1"}});
  TFormMj& f = GoTo(step::kPort);
  const std::string title = f.LabelTitreEtape.Caption();
  ASSERT_TRUE(w.backend.Click(f.ButtonSuivant));
  EXPECT_EQ(f.Step, step::kPort);
  EXPECT_EQ(f.LabelTitreEtape.Caption(), title);
  ASSERT_TRUE(w.backend.ClickItem(f.ListBoxSelectLangPort, 0));
  EXPECT_EQ(f.SelectedPort, 1);
  ASSERT_TRUE(w.backend.Click(f.ButtonSuivant));
  EXPECT_EQ(f.Step, step::kLaunch);
}

// An item index of -1 gives SelectedPort -1, which is distinct from -2 for an entry without a
// number.
TEST_F(NavigationTest, ListClickBesideTheEntriesNamesNoPort) {
  TFormMj& f = GoTo(step::kPort);
  f.ListBoxSelectLangPort.SetItemIndex(-1);
  f.ListBoxSelectLangPortClick(nullptr);
  EXPECT_EQ(f.SelectedPort, -1);
}

// From step 5, each click goes back one step and the counter follows: 4, 3, 2, 1. On step 1
// Previous is disabled, so the click returns false and the step stays at 1.
TEST_F(NavigationTest, PreviousWalksBackAndIsDisabledOnStepOne) {
  TFormMj& f = GoTo(step::kPort);
  for (int step = 4; step >= 1; --step) {
    ASSERT_TRUE(w.backend.Click(f.ButtonPrecedant));
    EXPECT_EQ(f.Step, step);
    EXPECT_EQ(f.EditEtape.Text(), text::Format("Etape n\xB0 %d sur 10", step));
  }
  EXPECT_FALSE(w.backend.Click(f.ButtonPrecedant));
  EXPECT_EQ(f.Step, step::kLanguage);
}

// NextStep past the last step raises Step to 11 but draws nothing, so the counter still reads 10.
// Previous brings back the result screen with its Yes caption.
TEST_F(NavigationTest, BeyondTheLastStepNothingShowsUntilPrevious) {
  TFormMj& f = GoTo(step::kResult);
  f.NextStep();
  EXPECT_EQ(f.Step, 11);
  EXPECT_EQ(f.EditEtape.Text(), "Etape n\xB0 10 sur 10");
  f.ButtonPrecedantClick(nullptr);
  EXPECT_EQ(f.Step, step::kResult);
  EXPECT_EQ(f.ButtonPrecedant.Caption(), "&Oui");
}

// On the result step Previous reads Yes and goes to the launch step. The COM4 entry at index 1 is
// still selected, so Connection moves on to step 7 and gives port 4 to the link.
TEST_F(NavigationTest, YesOnTheResultStepOffersAnotherDeviceOnTheSamePort) {
  TFormMj& f = GoTo(step::kResult);
  ASSERT_TRUE(w.backend.Click(f.ButtonPrecedant));
  EXPECT_EQ(f.Step, step::kLaunch);
  EXPECT_EQ(f.ButtonSuivant.Caption(), "&Connexion");
  EXPECT_EQ(f.ListBoxSelectLangPort.ItemIndex(), 1);
  ASSERT_TRUE(w.backend.Click(f.ButtonSuivant));
  EXPECT_EQ(f.Step, step::kPowerOn);
  EXPECT_EQ(f.Link.GetPort(), 4);
}

// Reaching the launch step from the port step this way hides Previous. It stays hidden on step 7,
// so there is no Cancel.
TEST_F(NavigationTest, AfterARefusalStepsSixAndSevenOfferNoCancel) {
  TFormMj& f = GoTo(step::kDeviceCheck);
  // What the outcome handlers do on Yes.
  f.Step = step::kPort;
  f.NextStep();
  EXPECT_EQ(f.Step, step::kLaunch);
  EXPECT_FALSE(f.ButtonPrecedant.Visible());
  EXPECT_TRUE(f.ButtonSuivant.Visible());
  f.NextStep();
  EXPECT_FALSE(f.ButtonPrecedant.Visible());
}

// Index 0 is the current language, and 2 and -1 are unknown. All three leave the labels and
// Language untouched, as the marker caption shows. Only index 1 switches and relabels the screen.
TEST_F(NavigationTest, SetLanguageIgnoresTheCurrentAndUnknownIndices) {
  TFormMj& f = w.Start();
  f.LabelLigne2.SetCaption("marker");
  for (int ignored : {0, 2, -1}) {
    f.SetLanguage(ignored);
    EXPECT_EQ(f.LabelLigne2.Caption(), "marker") << ignored;
    EXPECT_EQ(f.Language, 0);
  }
  f.SetLanguage(1);
  EXPECT_EQ(f.Language, 1);
  EXPECT_EQ(f.LabelLigne2.Caption(), "Choice Of Language");
  EXPECT_EQ(f.ButtonSuivant.Caption(), "&Next");
}

// On step 1, clicking entry 1 switches to English and retitles both the step and the window.
TEST_F(NavigationTest, LanguageListClickSwitchesOnlyOnStepOne) {
  TFormMj& f = w.Start();
  ASSERT_TRUE(w.backend.ClickItem(f.ListBoxSelectLangPort, 1));
  EXPECT_EQ(f.Language, 1);
  EXPECT_EQ(f.LabelTitreEtape.Caption(), "Update of your Satellite de la KST90 SII");
  EXPECT_EQ(f.Caption(), "Update V3.5 of Satellite de la KST90 SII");
  // Steps other than 1 and 5 ignore the list, even if clicked.
  f.NextStep();
  f.ListBoxSelectLangPort.SetItemIndex(0);
  f.ListBoxSelectLangPortClick(nullptr);
  EXPECT_EQ(f.Language, 1);
  EXPECT_EQ(f.SelectedPort, 0);
}

// Quit is enabled on step 7, and clicking it both hides the form and terminates the application.
TEST_F(NavigationTest, QuitClosesTheWindowAndEndsTheProgram) {
  TFormMj& f = GoTo(step::kPowerOn);
  ASSERT_TRUE(w.backend.Click(f.ButtonQuitter));
  EXPECT_FALSE(f.Visible());
  EXPECT_TRUE(w.app.Terminated());
}

// Quit is disabled on steps 8 and 9, so each click returns false and the application keeps
// running.
TEST_F(NavigationTest, QuitIsDisabledWhileTheDeviceIsCheckedAndProgrammed) {
  TFormMj& f = GoTo(step::kDeviceCheck);
  EXPECT_FALSE(w.backend.Click(f.ButtonQuitter));
  f.NextStep();
  EXPECT_FALSE(w.backend.Click(f.ButtonQuitter));
  EXPECT_FALSE(w.app.Terminated());
}

}  // namespace
