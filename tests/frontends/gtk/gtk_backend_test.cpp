// The GTK backend on its own, with a small probe form: the loop and its
// order of events, message boxes and error boxes in nested loops, the
// widgets' geometry and text measurement, keyboard, list clicks and the
// close box. Caption conversion and picture placement need no display.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/button.h"
#include "forms/edit.h"
#include "forms/gtk/button_peer.h"
#include "forms/gtk/edit_peer.h"
#include "forms/gtk/gtk_backend.h"
#include "forms/gtk/label_peer.h"
#include "forms/gtk/list_box_peer.h"
#include "forms/gtk/mnemonic.h"
#include "forms/gtk/picture_placement.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/message_dlg.h"
#include "forms/timer.h"
#include "platform/virtual_clock.h"
#include "tests/frontends/gtk/gtk_test_support.h"
#include "text/text.h"

namespace {

using forms::gtk::GtkBackend;
using kst_test::Mismatches;
using kst_test::Pump;
using kst_test::WindowOf;

// Each case pairs a Cp1252 caption with the GTK label it must give. An '&' before a character
// becomes '_', "&&" becomes one '&', and an existing '_' is doubled so GTK shows it as a plain
// underscore. A trailing '&' is kept, and bytes above 0x7F come out in their UTF-8 form.
TEST(MnemonicLabelTest, AmpersandsBecomeUnderscoresAndTextBecomesUtf8) {
  const struct {
    const char* caption;
    const char* label;
  } cases[] = {
      {"&Suivant", "_Suivant"},
      {"E&xit", "E_xit"},
      {"OK", "OK"},
      {"&Pr\xE9"
       "c\xE9"
       "dent",
       "_Pr\xC3\xA9"
       "c\xC3\xA9"
       "dent"},
      {"Tom && Jerry", "Tom & Jerry"},   // a real ampersand
      {"mise_a_jour", "mise__a__jour"},  // a real underscore
      {"fin&", "fin&"},                  // nothing to mark
  };
  for (const auto& c : cases) EXPECT_EQ(forms::gtk::MnemonicLabel(c.caption), c.label) << c.caption;
}

// The expected rectangles follow from the inputs. The banner keeps its size and is centred at
// (553-330)/2 = 111 and (57-53)/2 = 2. The logo is scaled by 41/57 to 276x41 and centred at
// (441-276)/2 = 82. The tall picture is scaled by 0.4 to 20x40 at x 10. Without centring the
// picture sits at 0,0 at its own size, even when wider than its control, and proportional never
// enlarges 330x53 into 553x57.
TEST(PicturePlacementTest, CentredProportionalOrFromTheTopLeft) {
  using forms::gtk::PictureRect;
  const struct {
    const char* what;
    int control_width, control_height, picture_width, picture_height;
    bool center, proportional;
    PictureRect expected;
  } cases[] = {
      {"banner, smaller than its control", 553, 57, 330, 53, true, true, {111, 2, 330, 53}},
      {"about logo, too wide and too tall", 441, 41, 384, 57, true, true, {82, 0, 276, 41}},
      {"tall picture in a square", 40, 40, 50, 100, true, true, {10, 0, 20, 40}},
      {"connection picture, control narrowed", 226, 193, 362, 193, false, false, {0, 0, 362, 193}},
      {"never scaled up", 553, 57, 330, 53, false, true, {0, 0, 330, 53}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forms::gtk::PlacePicture(c.control_width, c.control_height, c.picture_width,
                                       c.picture_height, c.center, c.proportional),
              c.expected)
        << c.what;
  }
}

// One control of each kind the tests drive, in a 300x200 client area. The label is fixed at 100
// wide with a caption longer than that. The edit is read-only and out of the tab order. The timer
// starts disabled, so each test sets its handler and interval before enabling it.
class ProbeForm final : public forms::Form {
 public:
  explicit ProbeForm(forms::Application& app)
      : Form(app, "ProbeForm"),
        Text(this, "Text"),
        Count(this, "Count"),
        Choices(this, "Choices"),
        Go(this, "Go"),
        Ok(this, "Ok"),
        Ticker(this, "Ticker") {
    SetClientSize(300, 200);
    SetBorderStyle(forms::BorderStyle::Single);
    SetBorderIcons(forms::BorderIcons{.system_menu = false, .minimize = true, .maximize = false});
    SetCaption("Sonde \xE0 l'essai");
    Text.SetBounds(10, 10, 100, 13);
    Text.SetAutoSize(false);
    Text.SetCaption("Une ligne bien trop longue pour sa place");
    Count.SetBounds(10, 30, 140, 21);
    Count.SetReadOnly(true);
    Count.SetTabStop(false);
    Count.SetText("Etape n\xB0 1 sur 10");
    Choices.SetBounds(160, 10, 120, 100);
    for (const char* item : {"COM1", "COM3", "COM4 : VORANEX"}) Choices.AddItem(item);
    Go.SetBounds(10, 160, 75, 25);
    Go.SetCaption("&Go");
    Go.SetHint("permet de quitter la mise \xE0 jours", true);
    Ok.SetBounds(100, 160, 75, 25);
    Ok.SetCaption("OK");
    Ok.SetDefault(true);
    Ticker.SetEnabled(false);
    Go.SetTabOrder(0);
    Ok.SetTabOrder(1);
    Choices.SetTabOrder(2);
  }
  // Records every message that reaches the form as "msg" plus its number, so a test can see where
  // a posted message falls among timer ticks.
  void Dispatch(forms::Message& message) override {
    events.push_back("msg" + std::to_string(message.Msg));
  }

  forms::Label Text;
  forms::Edit Count;
  forms::ListBox Choices;
  forms::Button Go;
  forms::Button Ok;
  forms::Timer Ticker;
  // Shared log of ticks and messages in the order they were handled.
  std::vector<std::string> events;
};

// A user's locale in the environment, as a desktop session sets it, before
// any test brings GTK up.
class UserLocaleEnvironment final : public ::testing::Environment {
 public:
  // Runs before any test creates a backend, so GTK always starts under a user locale in the
  // environment rather than the process default.
  void SetUp() override { setenv("LC_ALL", "C.UTF-8", 1); }
};
// gtest takes ownership of the environment; registering it from a static initializer makes it
// apply to every test.
const auto* const kUserLocale = ::testing::AddGlobalTestEnvironment(new UserLocaleEnvironment);

// After the backend starts, LC_NUMERIC must still be "C" so that text::Format keeps '.' as the
// decimal point; without a display the test is skipped.
TEST(GtkLocaleTest, NumbersKeepTheirDecimalPointWhateverTheUsersLocale) {
  platform::VirtualClock clock;
  const auto backend = kst_test::CreateTestBackend(clock);
  if (backend == nullptr) GTEST_SKIP() << "no display to open windows on";
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_EQ(text::Format("%.1f", 28.5), "28.5");
}

// Each test gets a backend on a virtual clock starting at 1000 ms, an application with its dialog
// texts set, and the probe form shown and mapped. SetUp skips the test when no display can be
// opened.
class GtkBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = kst_test::CreateTestBackend(clock_);
    if (backend_ == nullptr) GTEST_SKIP() << "no display to open windows on";
    // Hands the backend a way to move the virtual clock forward by a number of milliseconds; the
    // timer tests count on it to reach due ticks.
    backend_->SetTimeSkipper([this](std::uint32_t ms) { clock_.Advance(ms); });
    app_ = std::make_unique<forms::Application>(*backend_);
    app_->SetTitle("Sonde");
    app_->SetDialogTexts({"Erreur", "Information", "OK", "&Oui", "&Non"});
    form_ = &app_->CreateForm(form_ref_);
    form_->Show();
    // Pump returns false if the window is not mapped within its real-time limit, which aborts the
    // test here.
    ASSERT_TRUE(
        Pump(*backend_, [this] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(*form_))); }));
  }

  // Finds the dialog button whose response id is the modal result's value; a result the dialog has
  // no button for reads as "(none)".
  static std::string ButtonLabel(GtkDialog* dialog, forms::ModalResult result) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, static_cast<gint>(result));
    return button != nullptr ? gtk_button_get_label(GTK_BUTTON(button)) : "(none)";
  }

  // Runs act(dialog) from the loop once a box is open.
  static void WhenDialogOpens(std::function<void(GtkDialog*)>* act) {
    // Polls every 5 ms of real time: the source keeps running until a visible dialog exists, then
    // calls act once and removes itself. act is passed by pointer, so the std::function must
    // outlive the call; each test keeps it on its stack and blocks in the box's loop until it has
    // run.
    g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
          GtkDialog* dialog = kst_test::OpenDialog();
          if (dialog == nullptr) return G_SOURCE_CONTINUE;
          (*static_cast<std::function<void(GtkDialog*)>*>(data))(dialog);
          return G_SOURCE_REMOVE;
        },
        act);
  }

  // Clicking the response button ends the box's nested loop with that result.
  static void Press(GtkDialog* dialog, forms::ModalResult result) {
    gtk_button_clicked(
        GTK_BUTTON(gtk_dialog_get_widget_for_response(dialog, static_cast<gint>(result))));
  }

  platform::VirtualClock clock_{1000};
  std::unique_ptr<GtkBackend> backend_;
  std::unique_ptr<forms::Application> app_;  // goes before the backend
  ProbeForm* form_ref_ = nullptr;
  ProbeForm* form_ = nullptr;
};

// With a 100 ms timer, the first handler runs 150 ms long and posts message 1030, so a tick is
// already due when it returns. The log must show the posted message before that tick.
TEST_F(GtkBackendTest, PostedMessageGoesBeforeADueTickAndTicksKeepTheirRate) {
  ProbeForm& f = *form_;
  std::vector<std::uint32_t> tick_times;
  f.Ticker.OnTimer = [&](forms::Component*) {
    tick_times.push_back(clock_.Now());
    f.events.push_back("tick");
    if (tick_times.size() == 1) {
      clock_.Advance(150);  // a handler that ran long: the next tick is due on return
      forms::PostMessage(f, 1030, 0);
    }
  };
  f.Ticker.SetInterval(100);
  f.Ticker.SetEnabled(true);
  ASSERT_TRUE(Pump(*backend_, [&] { return tick_times.size() == 4; }));
  EXPECT_EQ(f.events, (std::vector<std::string>{"tick", "msg1030", "tick", "tick", "tick"}));
  // After the long one, ticks fall back on the first one's rate.
  for (std::size_t i = 2; i < tick_times.size(); ++i) {
    // tick_times[1] is late and is not checked. Ticks 2 and 3 must land within 3 ms of 200 and 300
    // ms after the first, so the schedule keeps its phase instead of restarting from the late
    // tick.
    EXPECT_NEAR(static_cast<double>(tick_times[i] - tick_times[0]), 100.0 * static_cast<double>(i),
                3.0)
        << i;
  }
}

// The first tick opens a Yes/No error box in a nested loop. Ticks arriving while it is open are
// only counted, and the message posted just before it must be dispatched while the box is still
// up. act checks the title, icon, text, button labels and owner, waits for three ticks and the
// message, then answers No.
TEST_F(GtkBackendTest, MessageBoxWaitsForItsAnswerWhileTicksAndMessagesGoOn) {
  ProbeForm& f = *form_;
  int ticks_while_open = 0;
  bool open = false;
  forms::ModalResult answer = forms::ModalResult::None;
  f.Ticker.OnTimer = [&](forms::Component*) {
    // The open flag keeps ticks that re-enter the handler during the box from opening a second
    // one.
    if (open) {
      ++ticks_while_open;
      return;
    }
    open = true;
    forms::PostMessage(f, 1025, 0);
    answer = forms::MessageDlg(*app_, "Le port s\xE9rie ne r\xE9pond pas.",
                               forms::MsgDlgType::Error, forms::MsgDlgButtons::YesNo);
    open = false;
    // Disabled after the answer so no further box opens before the outer Pump sees the answer.
    f.Ticker.SetEnabled(false);
  };
  std::function<void(GtkDialog*)> act = [&](GtkDialog* dialog) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Erreur");
    EXPECT_EQ(kst_test::DialogTexts(dialog),
              "icon:dialog-error|Le port s\xC3\xA9rie ne r\xC3\xA9pond pas.|");
    EXPECT_EQ(ButtonLabel(dialog, forms::ModalResult::Yes), "_Oui");
    EXPECT_EQ(ButtonLabel(dialog, forms::ModalResult::No), "_Non");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), WindowOf(f));
    // This Pump runs inside the box's own loop; if the nested loop held back timers or posted
    // messages, it would time out.
    EXPECT_TRUE(Pump(*backend_, [&] { return ticks_while_open >= 3 && f.events.size() == 1; }))
        << "the box stopped the loop";
    Press(dialog, forms::ModalResult::No);
  };
  WhenDialogOpens(&act);
  f.Ticker.SetInterval(50);
  f.Ticker.SetEnabled(true);
  ASSERT_TRUE(Pump(*backend_, [&] { return answer != forms::ModalResult::None; }));
  EXPECT_EQ(answer, forms::ModalResult::No);
  // Once answered, no visible dialog may remain.
  EXPECT_EQ(kst_test::OpenDialog(), nullptr);
}

// Closing through the window's close box rather than a button must answer No for a Yes/No box and
// Ok for an Ok box; each case arms its own act.
TEST_F(GtkBackendTest, ClosingAMessageBoxAnswersNoOrOk) {
  const struct {
    forms::MsgDlgType kind;
    forms::MsgDlgButtons buttons;
    const char* caption;
    const char* icon;
    forms::ModalResult expected;
  } cases[] = {
      {forms::MsgDlgType::Error, forms::MsgDlgButtons::YesNo, "Erreur", "dialog-error",
       forms::ModalResult::No},
      {forms::MsgDlgType::Information, forms::MsgDlgButtons::Ok, "Information",
       "dialog-information", forms::ModalResult::Ok},
  };
  for (const auto& c : cases) {
    std::function<void(GtkDialog*)> act = [&](GtkDialog* dialog) {
      EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), c.caption);
      EXPECT_EQ(kst_test::DialogTexts(dialog), std::string("icon:") + c.icon + "|Texte|");
      gtk_window_close(GTK_WINDOW(dialog));  // the close box
    };
    WhenDialogOpens(&act);
    // MessageDlg blocks until act closes the box, so act and c are still alive when the timeout
    // source calls it.
    EXPECT_EQ(forms::MessageDlg(*app_, "Texte", c.kind, c.buttons), c.expected) << c.caption;
  }
}

// A click handler that throws must be caught. An error box titled with the application's title
// shows the exception's message with one OK button, and after it is pressed the timer still fires
// twice, showing the loop went on.
TEST_F(GtkBackendTest, FailingClickHandlerIsReportedAndTheLoopGoesOn) {
  ProbeForm& f = *form_;
  f.Go.OnClick = [](forms::Component*) { throw std::runtime_error("Disque plein"); };
  std::function<void(GtkDialog*)> act = [](GtkDialog* dialog) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Sonde");  // the application's title
    EXPECT_EQ(kst_test::DialogTexts(dialog), "icon:dialog-error|Disque plein|");
    EXPECT_EQ(ButtonLabel(dialog, forms::ModalResult::Ok), "OK");
    Press(dialog, forms::ModalResult::Ok);
  };
  WhenDialogOpens(&act);
  // The click signal is emitted synchronously, so the handler throws and the error box runs inside
  // this call; act is armed before it for that reason.
  gtk_button_clicked(dynamic_cast<forms::gtk::ButtonPeer&>(*f.Go.Peer()).Widget());
  int ticks = 0;
  f.Ticker.OnTimer = [&ticks](forms::Component*) { ++ticks; };
  f.Ticker.SetEnabled(true);
  EXPECT_TRUE(Pump(*backend_, [&ticks] { return ticks == 2; }));
}

// A full model-to-widget comparison first, then checks Mismatches does not make: the read-only,
// non-tab-stop edit, the hint as tooltip, a single border without system menu giving a fixed-size
// window with no close box, and a 300x200 client area.
TEST_F(GtkBackendTest, WidgetsShowTheirComponentsAtTheirPlaces) {
  ProbeForm& f = *form_;
  EXPECT_EQ(Mismatches(f), "");
  GtkEntry* count = dynamic_cast<forms::gtk::EditPeer&>(*f.Count.Peer()).Widget();
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(count)));
  EXPECT_FALSE(gtk_widget_get_can_focus(GTK_WIDGET(count)));
  GtkButton* go = dynamic_cast<forms::gtk::ButtonPeer&>(*f.Go.Peer()).Widget();
  EXPECT_STREQ(gtk_widget_get_tooltip_text(GTK_WIDGET(go)),
               "permet de quitter la mise \xC3\xA0 jours");
  GtkWindow* window = WindowOf(f);
  EXPECT_FALSE(gtk_window_get_resizable(window));
  EXPECT_FALSE(gtk_window_get_deletable(window)) << "no system menu, no close box";
  EXPECT_EQ(gtk_widget_get_allocated_width(gtk_bin_get_child(GTK_BIN(window))), 300);
  EXPECT_EQ(gtk_widget_get_allocated_height(gtk_bin_get_child(GTK_BIN(window))), 200);

  // Changes reach the widgets, the list's selection included.
  f.Text.SetCaption("Autre");
  f.Go.SetEnabled(false);
  f.Ok.SetVisible(false);
  // Sorting, adding an item and selecting index 1 must all reach the list widget, rows and
  // selected row included.
  f.Choices.SetSorted(true);
  f.Choices.AddItem("COM2");
  f.Choices.SetItemIndex(1);
  f.Count.SetBounds(20, 40, 120, 21);
  EXPECT_EQ(Mismatches(f), "");
}

TEST_F(GtkBackendTest, ALabelRewrittenWithoutRestIsHeardOnceItRests) {
  ProbeForm& f = *form_;
  GtkLabel* drawn = dynamic_cast<forms::gtk::LabelPeer&>(*f.Text.Peer()).Widget();
  AtkObject* reader = gtk_widget_get_accessible(GTK_WIDGET(drawn));
  int told = 0;  // the texts a screen reader is told of
  // The unary plus turns the capture-free lambda into a plain function pointer that G_CALLBACK can
  // cast.
  const auto count = +[](AtkObject*, gint, gint, gpointer n) { ++*static_cast<int*>(n); };
  const gulong handler = g_signal_connect(reader, "text-changed::insert", G_CALLBACK(count), &told);
  // Spins the loop for 300 ms of real monotonic time, long enough for the label to count as at
  // rest here.
  const auto rest = [this] {
    const gint64 rested = g_get_monotonic_time() + 300 * 1000;
    Pump(*backend_, [rested] { return g_get_monotonic_time() > rested; });
  };
  rest();
  // A label at rest is told at once.
  f.Text.SetCaption("Update progression : 0.0 %");
  EXPECT_EQ(told, 1);
  // Rewritten at every row: drawn each time, told once the rows stop.
  for (int row = 1; row <= 5; ++row) {
    f.Text.SetCaption("Update progression : " + std::to_string(row) + ".0 %");
    EXPECT_EQ(std::string(gtk_label_get_text(drawn)), f.Text.Caption());
  }
  EXPECT_EQ(told, 1);
  rest();
  EXPECT_EQ(told, 2);
  // The accessible text after resting is the last caption; atk returns a newly allocated copy,
  // freed below.
  gchar* heard = atk_text_get_text(ATK_TEXT(reader), 0, -1);
  EXPECT_STREQ(heard, "Update progression : 5.0 %");
  g_free(heard);
  // The accessible reads the drawn label: showing where it is drawn.
  AtkStateSet* states = atk_object_ref_state_set(reader);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SHOWING));
  g_object_unref(states);
  g_signal_handler_disconnect(reader, handler);
}

// In each of four fonts, the label widget's allocated width must equal Form::TextWidth for that
// font, so TextWidth measures text as the label draws it. A 12-point font must also measure wider
// than the default.
TEST_F(GtkBackendTest, TextWidthIsTheWidthOfTheTextTheLabelDraws) {
  ProbeForm& f = *form_;
  const std::string prompt = "Selectionnez la langue de votre choix parmi la liste :";
  GtkLabel* text = dynamic_cast<forms::gtk::LabelPeer&>(*f.Text.Peer()).Widget();
  f.Text.SetCaption(prompt);
  for (const forms::FontSpec& font : {forms::FontSpec{}, forms::FontSpec{.style = forms::kBold},
                                      forms::FontSpec{.size = 10, .style = forms::kItalic},
                                      forms::FontSpec{.size = 12, .style = forms::kBold}}) {
    f.Text.SetFont(font);
    Mismatches(f);  // lays the window out
    const int measured = f.TextWidth(prompt, font);
    EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(text)), measured) << font.size;
    EXPECT_GT(measured, 0);
  }
  forms::FontSpec larger;
  larger.size = 12;
  EXPECT_GT(f.TextWidth(prompt, larger), f.TextWidth(prompt, forms::FontSpec{}));
}

// The caption is wider than its 100-pixel box. The box stays 100 wide while the inner label keeps
// its natural width and is shifted: 0 when left-justified, (100 - natural)/2 when centred and 100
// - natural when right-justified. With a natural width of 240 that gives -70 and -140.
TEST_F(GtkBackendTest, FixedSizeLabelKeepsItsSizeAndAlignsTextThatOverflows) {
  ProbeForm& f = *form_;
  GtkWidget* text = GTK_WIDGET(dynamic_cast<forms::gtk::LabelPeer&>(*f.Text.Peer()).Widget());
  const int natural = f.TextWidth(f.Text.Caption(), f.Text.Font());
  ASSERT_GT(natural, f.Text.Width());
  const struct {
    forms::Alignment alignment;
    int left;
  } cases[] = {{forms::Alignment::LeftJustify, 0},
               {forms::Alignment::Center, (100 - natural) / 2},
               {forms::Alignment::RightJustify, 100 - natural}};
  for (const auto& c : cases) {
    f.Text.SetAlignment(c.alignment);
    EXPECT_EQ(Mismatches(f), "");  // the box stays 100 wide
    GtkAllocation shown;
    gtk_widget_get_allocation(text, &shown);
    EXPECT_EQ(shown.x, c.left);
  }
}

TEST_F(GtkBackendTest, ShrinkingLabelDrawsItsTextInTheLargestSizeOfItsFontThatFits) {
  ProbeForm& f = *form_;
  GtkWidget* text = GTK_WIDGET(dynamic_cast<forms::gtk::LabelPeer&>(*f.Text.Peer()).Widget());
  const forms::FontSpec designed{.size = 12, .style = forms::kBold};
  f.Text.SetFont(designed);
  f.Text.SetAlignment(forms::Alignment::Center);
  // The width of text in the largest size of the designed font that fits.
  const auto fitted_width = [&f, &designed](const std::string& caption, int width) {
    forms::FontSpec font = designed;
    while (font.size > 1 && f.TextWidth(caption, font) > width) --font.size;
    return f.TextWidth(caption, font);
  };
  const std::string long_text = f.Text.Caption();
  // The long text must need shrinking at both widths, and 200 must allow a larger size than 100,
  // so the cases give different widths.
  ASSERT_GT(f.TextWidth(long_text, designed), 200);
  ASSERT_LT(fitted_width(long_text, 100), fitted_width(long_text, 200));
  // Each change of text, width or rule takes effect on the widget.
  const struct {
    const char* label;
    std::string caption;
    bool shrink;
    int width;
    int drawn_width;
  } cases[] = {
      {"fits", "Court", true, 100, f.TextWidth("Court", designed)},
      {"too wide, shrinks", long_text, true, 100, fitted_width(long_text, 100)},
      {"wider label", long_text, true, 200, fitted_width(long_text, 200)},
      {"too wide, cut off", long_text, false, 100, f.TextWidth(long_text, designed)},
      {"shrinks again", long_text, true, 100, fitted_width(long_text, 100)},
  };
  // Each case sets the rule, caption and width in that order. The drawn width must be the fitted
  // one when shrinking and the designed one otherwise, and centring puts it at (width - drawn)/2,
  // which is negative when the text is cut off.
  for (const auto& c : cases) {
    f.Text.SetShrinkToFit(c.shrink);
    f.Text.SetCaption(c.caption);
    f.Text.SetBounds(10, 10, c.width, 20);
    EXPECT_EQ(Mismatches(f), "") << c.label;  // the box keeps the label's size
    GtkAllocation shown;
    gtk_widget_get_allocation(text, &shown);
    EXPECT_EQ(shown.width, c.drawn_width) << c.label;
    EXPECT_EQ(shown.x, (c.width - c.drawn_width) / 2) << c.label;
  }
}

// Alt+G fires Go through its "&Go" mnemonic. With no focus, Return goes to the default button Ok;
// with Go focused, Return clicks Go instead and Ok stays at 1.
TEST_F(GtkBackendTest, AltWithTheMnemonicClicksAndEnterPressesTheDefaultButton) {
  ProbeForm& f = *form_;
  int go = 0;
  int ok = 0;
  f.Go.OnClick = [&go](forms::Component*) { ++go; };
  f.Ok.OnClick = [&ok](forms::Component*) { ++ok; };
  GtkWindow* window = WindowOf(f);
  const auto enter = [window] {
    // Runs the window's key bindings for Return without modifiers and returns whether one of them
    // handled it.
    return gtk_bindings_activate(G_OBJECT(window), GDK_KEY_Return, static_cast<GdkModifierType>(0));
  };
  ASSERT_TRUE(gtk_window_mnemonic_activate(window, GDK_KEY_g, GDK_MOD1_MASK));
  EXPECT_TRUE(Pump(*backend_, [&go] { return go == 1; }));
  // Clears the focus so no focused button claims Return before the default button does.
  gtk_window_set_focus(window, nullptr);
  ASSERT_TRUE(enter());
  EXPECT_TRUE(Pump(*backend_, [&ok] { return ok == 1; }));
  // A button with the focus takes Enter itself, as on the designed platform.
  gtk_widget_grab_focus(GTK_WIDGET(dynamic_cast<forms::gtk::ButtonPeer&>(*f.Go.Peer()).Widget()));
  ASSERT_TRUE(enter());
  EXPECT_TRUE(Pump(*backend_, [&go] { return go == 2; }));
  EXPECT_EQ(ok, 1);
}

// A real mouse click on row 2. The handler must already read index 2, may clear and refill the
// list, and its own choice stands: clicked.size() is 1, so index 1 is selected and the widget must
// match.
TEST_F(GtkBackendTest, ListClickSetsTheIndexFirstAndTheHandlerMayRebuildTheList) {
  ProbeForm& f = *form_;
  std::vector<int> clicked;
  f.Choices.OnClick = [&](forms::Component*) {
    clicked.push_back(f.Choices.ItemIndex());
    // As the language list does: rebuilt from the click.
    f.Choices.ClearItems();
    for (const char* item : {"Fran\xE7"
                             "ais",
                             "English"})
      f.Choices.AddItem(item);
    f.Choices.SetItemIndex(static_cast<int>(clicked.size() % 2));
  };
  // If this selection ran OnClick, clicked would end as {0, 2} instead of {2}.
  f.Choices.SetItemIndex(0);  // the program's own selection is no click
  GtkListBox* list = dynamic_cast<forms::gtk::ListBoxPeer&>(*f.Choices.Peer()).Widget();
  // Moves the real pointer with xdotool, so the click goes through GTK's event handling like a
  // user's.
  ASSERT_TRUE(kst_test::ClickWithTheMouse(GTK_WIDGET(gtk_list_box_get_row_at_index(list, 2))));
  ASSERT_TRUE(Pump(*backend_, [&clicked] { return !clicked.empty(); }));
  EXPECT_EQ(clicked, std::vector<int>{2});
  EXPECT_EQ(Mismatches(f), "");
  EXPECT_EQ(f.Choices.ItemIndex(), 1);
}

TEST_F(GtkBackendTest, TheWindowManagersCloseCommandClosesTheMainFormAndEndsTheLoop) {
  // The idle source only runs once Run has started the loop, so the close comes from inside it.
  g_idle_add(
      [](gpointer window) -> gboolean {
        gtk_window_close(GTK_WINDOW(window));
        return G_SOURCE_REMOVE;
      },
      WindowOf(*form_));
  app_->Run();
  EXPECT_TRUE(app_->Terminated());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(WindowOf(*form_))));
}

// A clock that follows real time.
class SteadyClock final : public platform::Clock {
 public:
  // Milliseconds of the steady clock, cut to 32 bits so the count wraps as a tick count does.
  std::uint32_t GetTickCount() override {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  std::uint64_t Microseconds() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  // Returns at once without waiting.
  void Sleep(std::uint32_t /*milliseconds*/) override {}
};

// Four ticks at 30 ms need about 120 ms; the lower bound of 115 allows a few milliseconds of
// jitter, and the upper bound catches a timer that stalls.
TEST(GtkRealTimeTest, TicksComeAtTheirIntervalOnARealClock) {
  SteadyClock clock;
  std::unique_ptr<GtkBackend> created = kst_test::CreateTestBackend(clock);
  if (created == nullptr) GTEST_SKIP() << "no display to open windows on";
  GtkBackend& backend = *created;
  {
    // Scoped so the application is destroyed before the backend it was built on.
    forms::Application app(backend);
    ProbeForm* ref = nullptr;
    ProbeForm& f = app.CreateForm(ref);
    int ticks = 0;
    f.Ticker.OnTimer = [&ticks](forms::Component*) { ++ticks; };
    const auto start = std::chrono::steady_clock::now();
    f.Ticker.SetInterval(30);
    f.Ticker.SetEnabled(true);
    ASSERT_TRUE(Pump(backend, [&ticks] { return ticks == 4; }));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(115));
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
  }
}

}  // namespace
