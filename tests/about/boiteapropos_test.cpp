/*
 * Tests the About box through a headless wizard, where a modal handler set on the backend runs
 * while the box is shown and reads or clicks its controls before it closes. The fixture starts the
 * wizard once for each test, and OpenAbout gathers the box's seven texts into a Seen record. Other
 * tests check that the link labels pass URLs to the system, that the wizard's timer keeps scanning
 * during the modal loop, and that the catalogue's messages give the same phone and mail as the
 * box.
 */
#include "about/Boiteapropos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/headless_wizard.h"
#include "wizard/text_catalogue.h"

namespace {

// Texts read from the open box, in the order the handler fills them: caption, button, then the
// five labels.
struct Seen {
  std::string caption, ok, country, phone, fax, site, mail;
};

class AboutBoxTest : public ::testing::Test {
 protected:
  // Presses About and notes what the box shows, then closes it with Enter.
  Seen OpenAbout() {
    // Filled only inside the modal call, so it is complete once Click returns; if the box never
    // opens, every field stays empty.
    Seen seen;
    w.backend.SetModalHandler([&](forms::Form& form) {
      // A reference dynamic_cast throws std::bad_cast when the modal form is some other form, so
      // the test fails instead of reading the wrong labels.
      auto& box = dynamic_cast<TFormAPropos&>(form);
      seen = {box.Caption(),
              box.ButtonOk.Caption(),
              box.LabelPays.Caption(),
              box.LabelTelephone.Caption(),
              box.LabelTelecopie.Caption(),
              box.LabelNomSite.Caption(),
              box.LabelMel.Caption()};
      // Enter closes the box; until it closes, the modal call and so Click do not return.
      EXPECT_TRUE(w.backend.PressEnter(box));
    });
    EXPECT_TRUE(w.backend.Click(wizard->ButtonAPropos));
    return seen;
  }

  // Must be declared before wizard, because members are built in declaration order and wizard's
  // initialiser calls w.Start().
  kst_test::HeadlessWizard w;
  TFormMj* wizard = &w.Start();
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  // With a text shorter than the prefix, compare(0, n, …) compares the whole text and returns
  // nonzero, so the result is false and nothing throws.
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(AboutBoxTest, ShowsItsTextsInTheWizardsLanguageAtEachOpening) {
  // Index 1 gives the English texts and 0 the French ones, as the expected captions show.
  wizard->SetLanguage(1);
  Seen english = OpenAbout();
  EXPECT_EQ(english.caption, "About update");
  EXPECT_EQ(english.ok, "&Ok");
  EXPECT_EQ(english.country, "France");
  EXPECT_TRUE(StartsWith(english.phone, "Phone : "));
  EXPECT_TRUE(StartsWith(english.fax, "Fax : "));
  EXPECT_TRUE(StartsWith(english.mail, "Mail : "));
  EXPECT_EQ(english.site, "Site : www.voranex.example");

  // A second opening after the switch shows whether the texts are set again at each opening.
  wizard->SetLanguage(0);
  Seen french = OpenAbout();
  EXPECT_EQ(french.caption, "A propos de la mise \xE0 jour");
  EXPECT_EQ(french.country, "France");
  EXPECT_TRUE(StartsWith(french.phone, "T\xE9l : "));
  EXPECT_TRUE(StartsWith(french.fax,
                         "T\xE9l\xE9"
                         "copie  : "));
  EXPECT_EQ(french.mail, "M\xE8l : help@voranex.example");
  // Same number and address whatever the language.
  EXPECT_EQ(french.phone.substr(6), english.phone.substr(8));
  // ModalForms records one name for each modal showing, so two openings give two entries.
  EXPECT_EQ(w.backend.ModalForms(), (std::vector<std::string>{"FormAPropos", "FormAPropos"}));
  EXPECT_FALSE(FormAPropos->Visible());
}

TEST_F(AboutBoxTest, LinkLabelsOpenTheWebSiteAndAMailToTheMaker) {
  // The handler ignores its argument and works on the global FormAPropos instance.
  w.backend.SetModalHandler([&](forms::Form&) {
    EXPECT_TRUE(w.backend.Click(FormAPropos->LabelNomSite));
    EXPECT_TRUE(w.backend.Click(FormAPropos->LabelMel));
    EXPECT_TRUE(FormAPropos->Visible());  // the box stays open
  });
  // Calls the click handler directly with a null sender, without going through the backend's
  // Click.
  wizard->ButtonAProposClick(nullptr);
  // The URLs appear in click order; the mail target keeps the space after "mailto:" that
  // MailTarget has.
  EXPECT_EQ(w.system.opened_urls, (std::vector<std::string>{"https://www.voranex.example",
                                                            "mailto: help@voranex.example"}));
  EXPECT_EQ(FormAPropos->LabelMel.GetCursor(), forms::Cursor::HandPoint);
  EXPECT_TRUE(FormAPropos->LabelMel.Font().style.underline);
}

TEST(AboutTexts, MakersNumberAndAddressAreTheOnesTheMessagesGive) {
  // Removes the English prefix to leave the bare number: "Phone : " is 8 characters long.
  const std::string phone = std::string(AboutPhone[1]).substr(std::strlen("Phone : "));
  const std::string mail = std::string(AboutMail[1]).substr(std::strlen("Mail : "));
  EXPECT_EQ(std::string(AboutPhone[0]), "T\xE9l : " + phone);
  for (const TextPair* message : {&MsgInvalidSerialNumber, &MsgIncompatibleFirmware}) {
    // The French message must hold the number after "l. : " and end it with a period; the English
    // one must give the mail after " on ".
    EXPECT_NE(std::string((*message)[0]).find("l. : " + phone + "."), std::string::npos);
    EXPECT_NE(std::string((*message)[1]).find(" on " + mail + "."), std::string::npos);
  }
  EXPECT_EQ(std::string(MailTarget), "mailto: " + mail);
}

TEST_F(AboutBoxTest, WizardTimerGoesOnWhileTheBoxIsOpen) {
  // Counted relative to the reads made while the wizard started.
  const int reads_before = w.port_map.reads();
  w.backend.SetModalHandler([&](forms::Form&) { w.backend.RunFor(3500); });
  wizard->ButtonAProposClick(nullptr);
  // RunFor(3500) advances 3.5 simulated seconds inside the modal loop; at one scan a second this
  // gives exactly three reads.
  EXPECT_EQ(w.port_map.reads() - reads_before, 3);  // one scan a second on step 1
}

TEST_F(AboutBoxTest, SetLanguageIgnoresUnknownIndices) {
  // A known index is set first, so an ignored call visibly leaves it at 1.
  FormAPropos->SetLanguage(1);
  for (int ignored : {2, -1}) {
    FormAPropos->SetLanguage(ignored);
    EXPECT_EQ(FormAPropos->Language, 1);
    EXPECT_EQ(FormAPropos->Caption(), "About update");
  }
}

}  // namespace
