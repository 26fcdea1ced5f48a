// The wizard on the GTK backend, driven through its widgets as a user would,
// against a simulated device on virtual time: all ten steps in French and in
// English, the about box opened while programming goes on, and a screenshot
// of every screen. At each screen the widgets must show what the components
// hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "about/Boiteapropos.h"
#include "forms/application.h"
#include "forms/gtk/button_peer.h"
#include "forms/gtk/gtk_backend.h"
#include "forms/gtk/image_peer.h"
#include "forms/gtk/label_peer.h"
#include "forms/gtk/list_box_peer.h"
#include "forms/gtk/progress_bar_peer.h"
#include "testkit/simulated_machine.h"
#include "tests/frontends/gtk/gtk_test_support.h"
#include "tests/frontends/gtk/gtk_wizard_fixture.h"
#include "text/cp1252.h"
#include "text/text.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

namespace {

using kst_test::Mismatches;
using kst_test::Pump;
using kst_test::WindowOf;

constexpr const char* kDevice = "Satellite de la KST90 SII";

// The pictures of windows drawn at twice their size (GDK_SCALE=2), laid
// out for larger text (GDK_DPI_SCALE=1.5, as a desktop's text scaling), or
// in another theme (GTK_THEME=HighContrast), go to a folder of their own.
std::string ScreenshotPath(GtkWindow* window, const std::string& name) {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  const double text_scale = kst_test::ScaleOf(*FormMj).Factor();
  char text_scale_folder[32];
  std::snprintf(text_scale_folder, sizeof text_scale_folder, "/text-scale-%g", text_scale);
  const char* theme = std::getenv("GTK_THEME");
  return std::string(KST_SCREENSHOT_DIR) +
         (scale > 1 ? "/gdk-scale-" + std::to_string(scale) : "") +
         (text_scale != 1.0 ? text_scale_folder : "") +
         (theme != nullptr && *theme != '\0' ? "/" + std::string(theme) : "") + "/" + name + ".png";
}

class GtkWizardTest : public kst_test::GtkWizardFixture {
 protected:
  // Checks the screen against the components and keeps a picture of it.
  void Screen(const forms::Form& form, const std::string& name) {
    EXPECT_EQ(Mismatches(form), "") << name;
    EXPECT_EQ(kst_test::CutOrOutside(form), "") << name;
    if (&form == FormMj) {
      // The title is drawn whole, whatever its length.
      GtkAllocation title;
      gtk_widget_get_allocation(
          GTK_WIDGET(
              dynamic_cast<forms::gtk::LabelPeer&>(*FormMj->LabelTitreEtape.Peer()).Widget()),
          &title);
      EXPECT_GE(title.x, 0) << name;
      EXPECT_LE(title.x + title.width,
                kst_test::ScaleOf(form).Scaled(FormMj->LabelTitreEtape.Width()))
          << name;
    }
    kst_test::SaveScreenshot(WindowOf(form), ScreenshotPath(WindowOf(form), name));
  }

  // A click as the user makes it: only on a button on screen and enabled.
  void Click(forms::Button& button) {
    auto* peer = dynamic_cast<forms::gtk::ButtonPeer*>(button.Peer());
    ASSERT_NE(peer, nullptr);
    GtkWidget* widget = GTK_WIDGET(peer->Widget());
    ASSERT_TRUE(gtk_widget_is_drawable(widget) && gtk_widget_is_sensitive(widget)) << button.Name();
    gtk_button_clicked(peer->Widget());
  }

  void ChooseEnglish(TFormMj& form) {
    auto* peer = dynamic_cast<forms::gtk::ListBoxPeer*>(form.ListBoxSelectLangPort.Peer());
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(
        kst_test::ClickWithTheMouse(GTK_WIDGET(gtk_list_box_get_row_at_index(peer->Widget(), 1))));
    ASSERT_TRUE(Pump(*backend_, [&form] { return form.Language == 1; }));
  }

  // Walks from step 1 to the end of the update, then quits with No.
  void Walk(const std::string& language) {
    TFormMj& form = *FormMj;
    const auto screen = [&](int step) {
      Screen(form, language + "_step" + (step < 10 ? "0" : "") + std::to_string(step));
    };
    for (int step = 1; step <= 6; ++step) {
      EXPECT_EQ(form.Step, step);
      screen(step);
      Click(form.ButtonSuivant);  // Connection on step 6
    }
    EXPECT_EQ(form.Step, step::kPowerOn);
    screen(7);
    // Step 8 once the check has shown all its lines.
    ASSERT_TRUE(Pump(*backend_, [&form] {
      return form.Step == step::kDeviceCheck && form.LabelLigne4.Visible();
    }));
    screen(8);
    ASSERT_TRUE(Pump(*backend_,
                     [&form] { return form.Step == step::kProgramming && form.NextLine >= 100; }));
    screen(9);
    VisitAboutBox(language);
    ASSERT_TRUE(Pump(*backend_, [&form] {
      return form.Step == step::kResult && !form.TimerGestionSerie.Enabled();
    }));
    screen(10);
    EXPECT_EQ(device_->data()[sim::kVersionMajorAddress], 3);
    EXPECT_EQ(device_->data()[sim::kVersionMinorAddress], 5);
    Click(form.ButtonQuitter);  // No: no other device
    EXPECT_TRUE(app_->Terminated());
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(WindowOf(form))));
  }

  // Opens the about box on the programming step; while it is open,
  // programming must go on. French closes it with OK, English with Enter.
  void VisitAboutBox(const std::string& language) {
    struct Visit {
      GtkWizardTest* test;
      std::string language;
      int line_at_open = -1;
      bool mail_clicked = false;
      bool closed = false;
    } visit{this, language};
    // First, before any tick of the nested loop: the box as it opens.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
          auto* v = static_cast<Visit*>(data);
          v->line_at_open = FormMj->NextLine;
          GtkWindow* box = WindowOf(*FormAPropos);
          EXPECT_TRUE(gtk_window_get_modal(box));
          EXPECT_EQ(gtk_window_get_transient_for(box), WindowOf(*FormMj));
          v->test->Screen(*FormAPropos, v->language + "_about");
          // The web site and e-mail lines side by side, inside the box.
          const auto right = [](const forms::Label& label) {
            return label.Left() + FormAPropos->TextWidth(label.Caption(), label.Font());
          };
          EXPECT_LT(right(FormAPropos->LabelNomSite), FormAPropos->LabelMel.Left());
          EXPECT_LE(right(FormAPropos->LabelMel), FormAPropos->ClientWidth());
          return G_SOURCE_REMOVE;
        },
        &visit, nullptr);
    // Then, once the box is on screen and some rows have gone out: a click
    // on the e-mail link, and once the mail program is asked for, close it.
    g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
          auto* v = static_cast<Visit*>(data);
          GtkWindow* box = WindowOf(*FormAPropos);
          if (v->line_at_open < 0 || FormMj->NextLine < v->line_at_open + 20 ||
              !gtk_widget_get_mapped(GTK_WIDGET(box))) {
            return G_SOURCE_CONTINUE;
          }
          if (!v->mail_clicked) {
            v->mail_clicked = true;
            EXPECT_TRUE(kst_test::ClickWithTheMouse(
                dynamic_cast<forms::gtk::ControlPeer&>(*FormAPropos->LabelMel.Peer()).Outer()));
            return G_SOURCE_CONTINUE;
          }
          if (v->test->machine_.system.opened_urls.empty()) return G_SOURCE_CONTINUE;
          EXPECT_EQ(v->test->machine_.system.opened_urls, std::vector<std::string>{MailTarget});
          // Centred over the wizard.
          int x = 0, y = 0, wizard_x = 0, wizard_y = 0;
          gtk_window_get_position(box, &x, &y);
          gtk_window_get_position(WindowOf(*FormMj), &wizard_x, &wizard_y);
          const forms::gtk::LayoutScale scale = kst_test::ScaleOf(*FormMj);
          EXPECT_NEAR(x + scale.Scaled(FormAPropos->ClientWidth()) / 2,
                      wizard_x + scale.Scaled(FormMj->ClientWidth()) / 2, 2);
          EXPECT_NEAR(y + scale.Scaled(FormAPropos->ClientHeight()) / 2,
                      wizard_y + scale.Scaled(FormMj->ClientHeight()) / 2, 2);
          if (v->language == "fr") {
            gtk_button_clicked(
                dynamic_cast<forms::gtk::ButtonPeer&>(*FormAPropos->ButtonOk.Peer()).Widget());
          } else {
            gtk_bindings_activate(G_OBJECT(box), GDK_KEY_Return, static_cast<GdkModifierType>(0));
          }
          v->closed = true;
          return G_SOURCE_REMOVE;
        },
        &visit);
    Click(FormMj->ButtonAPropos);
    EXPECT_TRUE(visit.closed);
    EXPECT_FALSE(FormAPropos->Visible());
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(WindowOf(*FormAPropos))));
  }
};

class GtkWizardOutcomeTest : public GtkWizardTest {
 protected:
  sim::DeviceConfig DeviceToUpdate() const override {
    sim::DeviceConfig updated;
    updated.version_minor = kInstalledMinor;  // already the version this update installs
    return updated;
  }
};

TEST_F(GtkWizardOutcomeTest, AlreadyUpdatedDeviceIsReportedInABoxAndYesLeadsToStepSix) {
  TFormMj& form = *FormMj;
  for (int step = 1; step <= 6; ++step) Click(form.ButtonSuivant);
  ASSERT_EQ(form.Step, step::kPowerOn);
  bool answered = false;
  const auto answer = [&answered]() {
    GtkDialog* dialog = kst_test::OpenDialog();
    if (dialog == nullptr) return false;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Information");
    EXPECT_EQ(kst_test::DialogTexts(dialog),
              "icon:dialog-information|" +
                  text::Cp1252ToUtf8(text::Format(MsgAlreadyUpdated[0], kDevice, kDevice)) + "|");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), WindowOf(*FormMj));
    EXPECT_EQ(kst_test::CutOrOutside(GTK_WINDOW(dialog)), "");
    kst_test::SaveScreenshot(GTK_WINDOW(dialog),
                             ScreenshotPath(GTK_WINDOW(dialog), "fr_already_updated"));
    gtk_button_clicked(GTK_BUTTON(
        gtk_dialog_get_widget_for_response(dialog, static_cast<gint>(forms::ModalResult::Yes))));
    answered = true;
    return true;
  };
  // The box runs its own loop inside the message handler: answer from there.
  std::function<bool()> act = answer;
  g_timeout_add(
      5,
      [](gpointer data) -> gboolean {
        return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      &act);
  ASSERT_TRUE(Pump(*backend_, [&] { return answered && form.Step == step::kLaunch; }));
  EXPECT_EQ(kst_test::OpenDialog(), nullptr);
  Screen(form, "fr_step06_after_refusal");
  EXPECT_FALSE(form.ButtonPrecedant.Visible());
}

// A slow line: the device answers each command 100 ms late, so that every
// programming tick's exchange fills its interval and the next tick is due
// as soon as one ends.
class GtkSlowLineTest : public GtkWizardTest {
 protected:
  sim::DeviceConfig DeviceToUpdate() const override {
    sim::DeviceConfig slow;
    slow.turnaround_ms = 100;
    return slow;
  }
};

TEST_F(GtkSlowLineTest, ProgressBarIsRedrawnWhileTicksFollowEachOther) {
  TFormMj& form = *FormMj;
  for (int step = 1; step <= 6; ++step) Click(form.ButtonSuivant);
  auto* bar = dynamic_cast<forms::gtk::ProgressBarPeer*>(form.ProgressBarProgrammation.Peer());
  ASSERT_NE(bar, nullptr);
  // Each row also takes real time, as on a real line, so that frames come
  // due while programming goes on.
  g_signal_connect(bar->Widget(), "notify::fraction",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { g_usleep(1000); }), nullptr);
  std::vector<double> drawn;
  g_signal_connect(bar->Widget(), "draw",
                   G_CALLBACK(+[](GtkWidget* widget, cairo_t*, gpointer fractions) -> gboolean {
                     auto& seen = *static_cast<std::vector<double>*>(fractions);
                     const double fraction =
                         gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget));
                     if (seen.empty() || seen.back() != fraction) seen.push_back(fraction);
                     return FALSE;
                   }),
                   &drawn);
  ASSERT_TRUE(Pump(*backend_, [&form] {
    return form.Step == step::kResult && !form.TimerGestionSerie.Enabled();
  }));
  EXPECT_EQ(device_->data()[sim::kVersionMinorAddress], 5);
  // The bar moves on screen all along, not only at the end.
  const auto moving = std::count_if(drawn.begin(), drawn.end(),
                                    [](double fraction) { return fraction > 0 && fraction < 0.9; });
  EXPECT_GE(moving, 10) << ::testing::PrintToString(drawn);
}

TEST_F(GtkWizardTest, FrenchUpdateThroughTheWidgets) {
  Walk("fr");
}

TEST_F(GtkWizardTest, EnglishChosenInTheListThenUpdateThroughTheWidgets) {
  TFormMj& form = *FormMj;
  const int french_list_left = form.ListBoxSelectLangPort.Left();
  ChooseEnglish(form);
  EXPECT_NE(form.ListBoxSelectLangPort.Left(), french_list_left) << "the list follows the prompt";
  Walk("en");
}

}  // namespace
