// The wizard on the GTK backend as a screen reader meets it, and driven by
// the keyboard alone: a whole update in French and in English, keys through
// the X server, and at every step the windows read back through AT-SPI by
// another process (atspi_walk.py), as a screen reader reads them. Runs on a
// D-Bus session of its own (dbus-run-session), where the accessibility bus
// starts on demand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "about/Boiteapropos.h"
#include "forms/application.h"
#include "forms/button.h"
#include "forms/combo_box.h"
#include "forms/edit.h"
#include "forms/gtk/control_peer.h"
#include "forms/gtk/gtk_backend.h"
#include "forms/image.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/progress_bar.h"
#include "testkit/simulated_machine.h"
#include "tests/frontends/gtk/gtk_test_support.h"
#include "tests/frontends/gtk/gtk_wizard_fixture.h"
#include "tests/frontends/reader_name.h"
#include "text/cp1252.h"
#include "text/text.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

namespace {

using kst_test::Pump;
using kst_test::WindowOf;
using text::Cp1252ToUtf8;

// One accessible object as atspi_walk.py prints it.
struct Node {
  std::string role;
  std::string name;
  std::string states;  // s showing, f focusable, F focused, v visible
  std::string value;
  std::string description;
  std::string labelled_by;
  bool Has(char state) const { return states.find(state) != std::string::npos; }
};

std::string Unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char c = field[++i];
    text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return text;
}

std::vector<Node> ParseWalk(const std::string& output) {
  std::vector<Node> nodes;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(Unescaped(line.substr(start, tab - start)));
    fields.push_back(Unescaped(line.substr(start)));
    if (fields.size() != 8) continue;
    nodes.push_back(Node{fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
  }
  return nodes;
}

// The role a screen reader must be told for each kind of control.
std::string ExpectedRole(const forms::Control& control) {
  if (dynamic_cast<const forms::Label*>(&control)) return "label";
  if (dynamic_cast<const forms::Button*>(&control)) return "push button";
  if (dynamic_cast<const forms::Edit*>(&control)) return "text";
  if (dynamic_cast<const forms::ListBox*>(&control)) return "list box";
  if (dynamic_cast<const forms::ComboBox*>(&control)) return "combo box";
  if (dynamic_cast<const forms::ProgressBar*>(&control)) return "progress bar";
  if (dynamic_cast<const forms::Image*>(&control)) return "image";
  return "";
}

// The name a control must be read by, as GTK gives it: in UTF-8.
std::string ExpectedName(const forms::Control& control) {
  return Cp1252ToUtf8(kst_test::ExpectedReaderName(control));
}

// The key that presses a button by its mnemonic: Alt and the marked letter.
std::string MnemonicKey(const forms::Button& button) {
  const std::string& caption = button.Caption();
  const std::size_t mark = caption.find('&');
  return std::string("alt+") + static_cast<char>(std::tolower(caption.at(mark + 1)));
}

class GtkAccessibilityTest : public kst_test::GtkWizardFixture {
 protected:
  // Holds the wizard where it stands: no time skipped, its timer stopped
  // (an exchange with the device lets virtual time pass, so ticks would
  // follow each other) and what was pending handled. Returns whether the
  // timer ran.
  bool Hold() {
    forms::Timer& timer = FormMj->TimerGestionSerie;
    backend_->SetTimeSkipper(nullptr);
    bool ticking = false;
    do {
      ticking = ticking || timer.Enabled();
      timer.SetEnabled(false);
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    } while (timer.Enabled());  // a screen shown meanwhile started it
    return ticking;
  }

  void Release(bool ticking) {
    SkipVirtualTime();
    FormMj->TimerGestionSerie.SetEnabled(ticking);
  }

  // Everything the screen reader reads of this process now.
  std::vector<Node> Walk() {
    GError* error = nullptr;
    const std::string pid = std::to_string(getpid());
    GSubprocess* walker = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, KST_PYTHON,
                                           KST_ATSPI_WALK, pid.c_str(), nullptr);
    EXPECT_NE(walker, nullptr) << (error != nullptr ? error->message : "");
    std::vector<Node> nodes;
    if (walker != nullptr) {
      struct Result {
        bool done = false;
        std::string out;
      } result;
      g_subprocess_communicate_utf8_async(
          walker, nullptr, nullptr,
          [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* r = static_cast<Result*>(data);
            char* out = nullptr;
            g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), async, &out, nullptr,
                                                 nullptr);
            r->out = out != nullptr ? out : "";
            g_free(out);
            r->done = true;
          },
          &result);
      EXPECT_TRUE(Pump(
          *backend_, [&result] { return result.done; }, 60000));
      EXPECT_TRUE(g_subprocess_get_successful(walker)) << "atspi_walk.py failed";
      g_object_unref(walker);
      nodes = ParseWalk(result.out);
    }
    if (error != nullptr) g_error_free(error);
    return nodes;
  }

  // What a screen reader must find on the screen shown: every showing,
  // focusable object named, and every control of each form shown with its
  // name and role.
  std::vector<Node> Check(const std::string& where) {
    const bool ticking = Hold();
    struct Expected {
      std::string control;
      std::string role;
      std::string name;
      std::optional<std::string> label;
    };
    std::vector<Expected> expected;
    for (const forms::Form* form :
         {static_cast<const forms::Form*>(FormMj), static_cast<const forms::Form*>(FormAPropos)}) {
      if (!form->Visible()) continue;
      expected.push_back(
          {form->Name(), form == FormMj ? "frame" : "dialog", Cp1252ToUtf8(form->Caption()), {}});
      for (const forms::Component* component : form->Components()) {
        const auto* control = dynamic_cast<const forms::Control*>(component);
        if (control == nullptr || !control->Visible()) continue;
        const std::string name = ExpectedName(*control);
        if (name.empty()) continue;  // a line the screen leaves empty
        std::optional<std::string> label;
        if (const auto* by = dynamic_cast<const forms::Label*>(control->AccessibleLabel()))
          label = Cp1252ToUtf8(by->Caption());
        expected.push_back({control->Name(), ExpectedRole(*control), name, label});
      }
    }
    const std::vector<Node> nodes = Walk();
    Release(ticking);
    EXPECT_FALSE(nodes.empty()) << where;
    for (const Node& node : nodes) {
      if (node.Has('s') && node.Has('f')) {
        EXPECT_NE(node.name, "") << where << ": a " << node.role << " without a name";
      }
    }
    // The focus is on a control that shows, and it tells what the step is
    // (on the device check, what the check found last).
    const auto focused =
        std::find_if(nodes.begin(), nodes.end(), [](const Node& node) { return node.Has('F'); });
    EXPECT_TRUE(focused != nodes.end() && focused->Has('s'))
        << where << ": the focus is nowhere or on a hidden control\n"
        << Listed(nodes);
    if (focused != nodes.end() && !kst_test::OpenDialog()) {
      std::string said = FormMj->Step == step::kDeviceCheck
                             ? Cp1252ToUtf8(FormMj->LabelLigne4.Caption())
                             : Cp1252ToUtf8(FormMj->LabelTitreEtape.Caption());
      while (!said.empty() && said.back() == ' ') said.pop_back();
      EXPECT_NE(focused->description.find(said), std::string::npos)
          << where << ": " << focused->role << " \"" << focused->name << "\" tells \""
          << focused->description << "\"";
    }
    for (const Expected& control : expected) {
      const Node* node = Find(nodes, control.role, control.name);
      EXPECT_TRUE(node != nullptr && (control.role == "frame" || node->Has('s')))
          << where << ": " << control.control << " as " << control.role << " \"" << control.name
          << "\" among\n"
          << Listed(nodes);
      if (node != nullptr && control.label) {
        EXPECT_EQ(node->labelled_by, *control.label) << where << ": " << control.control;
      }
    }
    return nodes;
  }

  static std::string Listed(const std::vector<Node>& nodes) {
    std::string list;
    for (const Node& node : nodes)
      list += node.role + " \"" + node.name + "\" " + node.states + "\n";
    return list;
  }

  static const Node* Find(const std::vector<Node>& nodes, const std::string& role,
                          const std::string& name) {
    for (const Node& node : nodes) {
      if (node.role == role && node.name == name) return &node;
    }
    return nullptr;
  }

  double BarValue(const std::vector<Node>& nodes) {
    const Node* bar = Find(nodes, "progress bar",
                           Cp1252ToUtf8(FormMj->ProgressBarProgrammation.AccessibleName()));
    EXPECT_TRUE(bar != nullptr && !bar->value.empty());
    return bar != nullptr && !bar->value.empty() ? std::stod(bar->value) : -1;
  }

  void Keys(GtkWindow* window, const std::string& keys) {
    ASSERT_TRUE(kst_test::PressKeys(window, keys)) << keys;
  }

  // Tab until the focus is on widget or inside it.
  void TabTo(GtkWidget* widget) {
    GtkWindow* window = WindowOf(*FormMj);
    for (int tabs = 0; tabs < 12; ++tabs) {
      GtkWidget* focus = gtk_window_get_focus(window);
      if (focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget))) return;
      Keys(window, "Tab");
      Pump(
          *backend_, [window, focus] { return gtk_window_get_focus(window) != focus; }, 2000);
    }
    FAIL() << "Tab does not reach the widget";
  }

  static GtkWidget* Outer(const forms::Control& control) {
    return dynamic_cast<forms::gtk::ControlPeer&>(*control.Peer()).Outer();
  }

  // Presses a button of the wizard by its mnemonic and waits for what follows.
  void Press(const forms::Button& button, const std::function<bool()>& then) {
    Keys(WindowOf(*FormMj), MnemonicKey(button));
    ASSERT_TRUE(Pump(*backend_, then)) << button.Name();
  }

  // Tab into the port list and out of it again both ways: the selection
  // (the adapter's port, which is not the first) stays.
  void LeaveListByTab() {
    TFormMj& form = *FormMj;
    GtkWindow* window = WindowOf(form);
    GtkWidget* list = Outer(form.ListBoxSelectLangPort);
    const int chosen = form.ListBoxSelectLangPort.ItemIndex();
    ASSERT_GT(chosen, 0);
    for (const char* out : {"shift+Tab", "Tab"}) {
      TabTo(list);
      Keys(window, out);
      EXPECT_TRUE(Pump(*backend_,
                       [window, list] {
                         GtkWidget* focus = gtk_window_get_focus(window);
                         return focus != nullptr && focus != list &&
                                !gtk_widget_is_ancestor(focus, list);
                       }))
          << out << " does not leave the list";
      Pump(
          *backend_, [] { return false; }, 200);  // a deferred selection would come now
      EXPECT_EQ(form.ListBoxSelectLangPort.ItemIndex(), chosen) << out;
    }
  }

  // A whole update by the keyboard, then a second attempt on the device
  // now updated, refused in a box that is read out, and No.
  void UpdateByKeyboard(const std::string& language) {
    TFormMj& form = *FormMj;
    const auto where = [&language](const std::string& what) { return language + " " + what; };
    if (language == "en") {
      TabTo(Outer(form.ListBoxSelectLangPort));
      Keys(WindowOf(form), "Down");
      ASSERT_TRUE(Pump(*backend_, [&form] { return form.Language == 1; }));
    }
    for (int step = 1; step <= 6; ++step) {
      ASSERT_EQ(form.Step, step);
      Check(where("step " + std::to_string(step)));
      if (step == step::kPort) LeaveListByTab();
      const int next = step + 1;
      Press(form.ButtonSuivant, [&form, next] { return form.Step == next; });
    }
    Check(where("step 7"));
    ASSERT_TRUE(Pump(*backend_, [&form] {
      return form.Step == step::kDeviceCheck && form.LabelLigne4.Visible();
    }));
    Check(where("step 8"));
    ASSERT_TRUE(Pump(*backend_,
                     [&form] { return form.Step == step::kProgramming && form.NextLine >= 100; }));
    const double early = BarValue(Check(where("step 9")));
    ASSERT_TRUE(Pump(*backend_, [&form] {
      return form.ProgressBarProgrammation.Position() > form.ProgressBarProgrammation.Max() / 2;
    }));
    const double later = BarValue(Check(where("step 9, later")));
    EXPECT_GT(early, 0);
    EXPECT_GT(later, early) << "the bar's value rises while programming goes on";
    ASSERT_TRUE(Pump(*backend_, [&form] {
      return form.Step == step::kResult && !form.TimerGestionSerie.Enabled();
    }));
    Check(where("step 10"));

    // Yes: another device; it is the same one, already updated.
    Press(form.ButtonPrecedant, [&form] { return form.Step == step::kLaunch; });
    // The box runs a loop of its own: it is read and answered from inside.
    bool answered = false;
    std::function<bool()> in_box = [&] {
      GtkDialog* box = kst_test::OpenDialog();
      if (box == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(box))) return false;
      const std::vector<Node> nodes = Check(where("refusal"));
      const std::string text = Cp1252ToUtf8(
          text::Format(MsgAlreadyUpdated[form.Language], CP04::DeviceName(), CP04::DeviceName()));
      const Node* alert = Find(nodes, "alert", "Information");
      EXPECT_TRUE(alert != nullptr && alert->description.empty() && Find(nodes, "label", text))
          << where("refusal") << ": the box's text once, in its label";
      Keys(GTK_WINDOW(box), "alt+n");  // Non, in both languages
      answered = true;
      return true;
    };
    g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
          return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_REMOVE
                                                                : G_SOURCE_CONTINUE;
        },
        &in_box);
    Keys(WindowOf(form), MnemonicKey(form.ButtonSuivant));
    ASSERT_TRUE(Pump(*backend_, [this, &answered] { return answered && app_->Terminated(); }));
  }
};

TEST_F(GtkAccessibilityTest, FrenchUpdateByKeyboardReadThroughAtSpi) {
  UpdateByKeyboard("fr");
}

TEST_F(GtkAccessibilityTest, EnglishUpdateByKeyboardReadThroughAtSpi) {
  UpdateByKeyboard("en");
}

// Every control that takes the focus shows that it has it: a picture at
// each stop of the tab order, in both windows, to be looked at
// (screenshots/focus/).
TEST_F(GtkAccessibilityTest, FocusIsDrawnOnEveryFocusableControl) {
  const auto visit = [this](const forms::Form& form, const std::string& prefix) {
    GtkWindow* window = WindowOf(form);
    std::vector<GtkWidget*> seen;
    // Focus is drawn once the keyboard is used: the first Tab comes first.
    for (int tabs = 1; tabs <= 12; ++tabs) {
      GtkWidget* before = gtk_window_get_focus(window);
      Keys(window, "Tab");
      Pump(
          *backend_, [window, before] { return gtk_window_get_focus(window) != before; }, 2000);
      GtkWidget* focus = gtk_window_get_focus(window);
      if (focus == nullptr) continue;
      if (!seen.empty() && focus == seen.front()) break;  // round the chain
      seen.push_back(focus);
      EXPECT_TRUE(gtk_widget_has_visible_focus(focus)) << prefix << " " << tabs;
      kst_test::SaveScreenshot(window, std::string(KST_SCREENSHOT_DIR) + "/focus/" + prefix + "_" +
                                           std::to_string(tabs) + ".png");
    }
    return seen.size();
  };
  // Quit, Next, About and the list's two languages.
  EXPECT_GE(visit(*FormMj, "wizard_step01"), 4U);
  // The about box runs a loop of its own: its visit is made from inside it,
  // and Enter closes it.
  std::size_t about_stops = 0;
  std::function<bool()> in_about = [&] {
    if (!FormAPropos->Visible() || !gtk_widget_get_mapped(GTK_WIDGET(WindowOf(*FormAPropos)))) {
      return false;
    }
    about_stops = visit(*FormAPropos, "about");
    Keys(WindowOf(*FormAPropos), "Return");
    return true;
  };
  g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        return (*static_cast<std::function<bool()>*>(data))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      &in_about);
  Keys(WindowOf(*FormMj), MnemonicKey(FormMj->ButtonAPropos));
  ASSERT_TRUE(Pump(*backend_, [&] { return about_stops > 0 && !FormAPropos->Visible(); }));
  EXPECT_EQ(about_stops, 1U);  // OK
}

}  // namespace
