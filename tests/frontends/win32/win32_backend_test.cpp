// The Win32 backend on real windows (under Wine on a virtual display):
// posted form messages, timer ticks, the message box's own loop, errors
// escaping handlers, Enter through the dialog manager, a change of the
// display's scale; and the pure helpers.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h renames PostMessage to PostMessageA; here it is the form library's.
#undef PostMessage

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/button.h"
#include "forms/label.h"
#include "forms/message_dlg.h"
#include "forms/timer.h"
#include "forms/win32/display_scale.h"
#include "forms/win32/picture.h"
#include "forms/win32/wide_text.h"
#include "forms/win32/win32_backend.h"
#include "tests/frontends/win32/win32_test_support.h"

namespace {

using forms::ModalResult;
using kst_test::kMessageBoxTextId;
using kst_test::OpenMessageBox;
using kst_test::WindowText;

// The first test expects Dispatch to log exactly "message 1025" and then "message 1030", so
// changing either number means changing that expected list as well.
constexpr unsigned kFirstFormMessage = 1025;  // WM_USER + 1, the dialog manager's DM_SETDEFID
constexpr unsigned kSecondFormMessage = 1030;

// A form with a default button and a fast timer; each test scripts the ticks.
class ProbeForm : public forms::Form {
 public:
  // Ok logs "click" before running on_click, so the Enter test counts clicks with no script set.
  // Ticker fires each test's script through on_tick, which Run wraps with a time limit.
  explicit ProbeForm(forms::Application& application)
      : forms::Form(application, "ProbeForm"),
        Title(this, "Title"),
        Ok(this, "Ok"),
        Ticker(this, "Ticker") {
    SetClientSize(240, 120);
    Title.SetBounds(8, 8, 100, 20);
    Title.SetAutoSize(false);
    Title.SetAlignment(forms::Alignment::Center);
    SetBorderStyle(forms::BorderStyle::Single);
    SetPosition(forms::FormPosition::ScreenCenter);
    Ok.SetBounds(80, 80, 75, 25);
    Ok.SetCaption("&Ok");
    // The Enter test depends on this: Enter reaches Ok through the dialog manager only because Ok
    // is the default button.
    Ok.SetDefault(true);
    Ok.OnClick = [this](forms::Component*) {
      events.push_back("click");
      if (on_click) on_click();
    };
    // Run checks its ten-second limit only from inside this handler, so the timer must keep firing
    // for a stuck test to end.
    Ticker.SetInterval(20);
    Ticker.OnTimer = [this](forms::Component*) {
      ++ticks;
      if (on_tick) on_tick();
    };
  }

  // Posted form messages are only recorded by number here, so a test sees them only as their order
  // within events.
  void Dispatch(forms::Message& message) override {
    events.push_back("message " + std::to_string(message.Msg));
  }

  forms::Label Title;
  forms::Button Ok;
  forms::Timer Ticker;
  std::vector<std::string> events;
  int ticks = 0;
  std::function<void()> on_tick;
  std::function<void()> on_click;
};

class Win32BackendTest : public ::testing::Test {
 protected:
  // These are the dialog texts the message box test expects ("Information", "&Oui", "&Non"). The
  // title "Probe" is the caption a failing handler's report must carry. CreateForm fills form,
  // which every test then dereferences.
  Win32BackendTest() {
    app.SetTitle("Probe");
    app.SetDialogTexts({"Erreur", "Information", "OK", "&Oui", "&Non"});
    app.CreateForm(form);
  }
  // Runs the program's loop; gives up (failing) after a few seconds.
  void Run() {
    // The script is copied before on_tick is replaced, so a test must set on_tick before calling
    // Run. Setting it afterwards would replace the time limit.
    const DWORD start = GetTickCount();
    const auto script = form->on_tick;
    form->on_tick = [this, start, script] {
      // The subtraction is unsigned, so it still gives the elapsed time when the tick count wraps
      // around.
      if (GetTickCount() - start > 10000) {
        ADD_FAILURE() << "the loop did not end in time";
        form->Close();
        // Returning here keeps the test's script from acting on a form that is already closing.
        return;
      }
      if (script) script();
    };
    // The form closes only when a script (or the limit) calls Close, and then Run returns.
    app.Run();
  }
  HWND Native(const forms::Component& component) { return backend.NativeWindow(component); }

  forms::win32::Win32Backend backend{GetModuleHandleW(nullptr)};
  forms::Application app{backend};
  ProbeForm* form = nullptr;
};

TEST_F(Win32BackendTest, PostedMessagesReachDispatchInOrderBeforeTheNextTick) {
  form->on_tick = [this] {
    form->events.push_back("tick");
    form->Close();
  };
  // Both messages are queued before the loop starts, and WM_TIMER is produced only when the queue
  // holds nothing else. So both dispatches come before the first tick, which then closes the form.
  forms::PostMessage(*form, kFirstFormMessage, 7);
  forms::PostMessage(*form, kSecondFormMessage, 0);
  Run();
  EXPECT_EQ(form->events, (std::vector<std::string>{"message 1025", "message 1030", "tick"}));
}

TEST_F(Win32BackendTest, MessageBoxKeepsTicksAndMessagesGoingAndShowsFrenchButtons) {
  int ticks_while_open = 0;
  std::string caption, text, yes, no;
  ModalResult answer = ModalResult::None;
  bool asked = false;
  // MessageDlg runs its own loop inside this first tick. Later ticks re-enter this lambda with
  // asked already true, and they read and answer the box from within that loop.
  form->on_tick = [&] {
    if (!asked) {
      asked = true;
      // Posted just before the box opens, so only the box's loop can dispatch it. The expected
      // events prove that it did.
      forms::PostMessage(*form, kSecondFormMessage, 0);  // handled while the box is open
      answer = forms::MessageDlg(app, "Encore\xA0? \x80 \x9C", forms::MsgDlgType::Information,
                                 forms::MsgDlgButtons::YesNo);
      form->Close();
      return;
    }
    HWND box = OpenMessageBox();
    // Waiting for the third tick with the box open shows the timer keeps firing under the box
    // before it is answered.
    if (box == nullptr || ++ticks_while_open < 3) return;
    caption = WindowText(box);
    text = WindowText(GetDlgItem(box, kMessageBoxTextId));
    yes = WindowText(GetDlgItem(box, IDYES));
    no = WindowText(GetDlgItem(box, IDNO));
    // The click is posted, not sent, so the box handles it in its own loop after this tick
    // returns. MessageDlg then returns No, and the first tick closes the form.
    PostMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
  };
  Run();
  EXPECT_EQ(answer, ModalResult::No);
  EXPECT_GE(ticks_while_open, 3);
  EXPECT_EQ(form->events, (std::vector<std::string>{"message 1030"}));
  EXPECT_EQ(caption, "Information");
  // The same bytes must come back from the box's text control, so the message goes through the
  // wide conversion and back unchanged.
  EXPECT_EQ(text, "Encore\xA0? \x80 \x9C");
  EXPECT_EQ(yes, "&Oui");
  EXPECT_EQ(no, "&Non");
}

// The exception is thrown inside the click's message handling. Its text must appear in a box
// titled with the application's title, and ticks must still arrive after the box is dismissed.
TEST_F(Win32BackendTest, AFailingHandlerIsReportedUnderTheTitleAndTheLoopGoesOn) {
  form->on_click = [] { throw std::runtime_error("Impossible d'ouvrir le fichier C:\\x"); };
  std::string caption, text;
  int ticks_after_report = 0;
  bool clicked = false;
  form->on_tick = [&] {
    if (!clicked) {
      clicked = true;
      // Posting BM_CLICK to the native button makes the throw happen inside the loop's dispatch,
      // not inside this timer script.
      PostMessageW(Native(form->Ok), BM_CLICK, 0, 0);
      return;
    }
    if (HWND box = OpenMessageBox()) {
      caption = WindowText(box);
      text = WindowText(GetDlgItem(box, kMessageBoxTextId));
      PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    } else if (!caption.empty() && ++ticks_after_report == 2) {
      form->Close();
    }
  };
  Run();
  EXPECT_EQ(caption, "Probe");
  EXPECT_EQ(text, "Impossible d'ouvrir le fichier C:\\x");
  EXPECT_EQ(ticks_after_report, 2);
}

// Each case is one tick apart, so the Enter posted in one case is handled before the next. The
// first Enter goes to the focused control while Ok is enabled. The second goes to the form after
// Ok is disabled and must not click.
TEST_F(Win32BackendTest, EnterPressesTheDefaultButtonOnlyWhileItIsEnabled) {
  int stage = 0;
  form->on_tick = [&] {
    HWND focus = GetFocus();
    switch (stage++) {
      case 0:
        PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
        break;
      case 2:
        form->Ok.SetEnabled(false);
        PostMessageW(Native(*form), WM_KEYDOWN, VK_RETURN, 0);
        break;
      case 4:
        form->Close();
        break;
      default:
        break;
    }
  };
  Run();
  EXPECT_EQ(form->events, (std::vector<std::string>{"click"}));
}

TEST_F(Win32BackendTest, ShrinkingLabelDrawsItsTextInTheLargestSizeOfItsFontThatFits) {
  forms::win32::FontCache& fonts = backend.Fonts();
  const UINT dpi = backend.LayoutDpi(*form);
  const forms::FontSpec designed{.size = 12, .style = forms::kBold};
  form->Title.SetFont(designed);
  // This mirrors the shrinking rule: from the designed size, it steps down one point at a time
  // until the measured width fits the scaled width, and never goes below 1.
  const auto fitting = [&fonts, &designed, dpi](const std::string& text, int width) {
    forms::FontSpec font = designed;
    while (font.size > 1 && fonts.Measure(text, font, dpi).cx > forms::win32::Scale(width, dpi)) {
      --font.size;
    }
    return font;
  };
  const std::string long_text = "Pr\xE9paration de votre appareil";
  // These assertions make sure the cases differ: the long text shrinks at 100 but not to 1,
  // shrinks less at 200, and "Court" keeps the designed size.
  ASSERT_GT(fitting(long_text, 100).size, 1);
  ASSERT_LT(fitting(long_text, 100).size, fitting(long_text, 200).size);
  ASSERT_EQ(fitting("Court", 100).size, designed.size);
  // Each change of text, width or rule takes effect on the control.
  const struct {
    const char* label;
    std::string text;
    bool shrink;
    int width;
  } cases[] = {
      {"fits", "Court", true, 100},
      {"too wide, shrinks", long_text, true, 100},
      {"wider label", long_text, true, 200},
      {"too wide, cut off", long_text, false, 100},
      {"shrinks again", long_text, true, 100},
      {"fits again", "Court", true, 100},
  };
  for (const auto& c : cases) {
    form->Title.SetShrinkToFit(c.shrink);
    form->Title.SetCaption(c.text);
    form->Title.SetBounds(8, 8, c.width, 20);
    const auto drawn = reinterpret_cast<HFONT>(SendMessageW(Native(form->Title), WM_GETFONT, 0, 0));
    // Handles are compared, so this relies on the font cache giving the same handle for the same
    // size, style and DPI.
    EXPECT_EQ(drawn, fonts.Get(c.shrink ? fitting(c.text, c.width) : designed, dpi)) << c.label;
  }
}

// As when the window is moved to a monitor of another scale.
TEST_F(Win32BackendTest, ANewDpiTakesTheSuggestedRectangleAndScalesControlsAndFontsAgain) {
  using forms::win32::Scale;
  HWND window = Native(*form);
  // Doubling the current layout DPI is treated as a move to a monitor of twice the scale. The
  // backend must adopt it, take the suggested rectangle exactly, and place each control and font
  // again.
  const UINT dpi = backend.LayoutDpi(*form) * 2;
  const RECT suggested{10, 20, 650, 420};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(backend.LayoutDpi(*form), dpi);
  RECT now{};
  GetWindowRect(window, &now);
  EXPECT_EQ((std::vector<long>{now.left, now.top, now.right, now.bottom}),
            (std::vector<long>{10, 20, 650, 420}));
  for (const forms::Control* control :
       {static_cast<forms::Control*>(&form->Title), static_cast<forms::Control*>(&form->Ok)}) {
    HWND hwnd = Native(*control);
    RECT place{};
    GetWindowRect(hwnd, &place);
    // Mapping both corners from the screen into the window gives each control's place in client
    // coordinates, the same frame as its designed Left and Top.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ((std::vector<long>{place.left, place.top, place.right, place.bottom}),
              (std::vector<long>{Scale(control->Left(), dpi), Scale(control->Top(), dpi),
                                 Scale(control->Left(), dpi) + Scale(control->Width(), dpi),
                                 Scale(control->Top(), dpi) + Scale(control->Height(), dpi)}))
        << control->Name();
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
    // A negative lfHeight is a character height, so the expected value is the designed point size
    // in pixels, scaled and negated.
    EXPECT_EQ(font.lfHeight, -Scale(forms::FontHeightPixels(control->Font().size), dpi))
        << control->Name();
  }
}

// Each pair is converted both ways. A character with no place in the code page comes back as "?",
// and the empty string stays empty.
TEST(WideTextTest, Windows1252IsConvertedAsSuchWhateverTheAnsiCodePage) {
  struct Case {
    const char* text;
    const wchar_t* wide;
  };
  for (const Case& c : {Case{"Mise \xE0 jour", L"Mise \u00E0 jour"}, Case{"\x80", L"\u20AC"},
                        Case{"\x9C\x9F", L"\u0153\u0178"}, Case{"", L""}}) {
    EXPECT_EQ(forms::win32::Cp1252ToWide(c.text), c.wide) << c.text;
    EXPECT_EQ(forms::win32::WideToCp1252(c.wide), c.text) << c.text;
  }
  EXPECT_EQ(forms::win32::WideToCp1252(L"\u4E2D"), "?");
}

TEST(PicturePlacementTest, CentredProportionalOrNaturalSize) {
  struct Case {
    const char* label;
    int picture_width, picture_height, box_width, box_height;
    bool center, proportional;
    RECT expected;
  };
  for (const Case& c : {
           // Centred at natural size: left (553 - 330) / 2 = 111, top (57 - 53) / 2 = 2. Right and
           // bottom are 111 + 330 = 441 and 2 + 53 = 55. The later cases scale by the tighter
           // ratio: 384 × 41 / 57 ≈ 276 wide, left (441 - 276) / 2 = 82. The last case keeps its
           // natural size past the box's width.
           Case{"logo banner, fits: centred", 330, 53, 553, 57, true, true, {111, 2, 441, 55}},
           Case{
               "about logo, too high: scaled down", 384, 57, 441, 41, true, true, {82, 0, 358, 41}},
           Case{"too wide: scaled to the width", 400, 40, 200, 100, true, true, {0, 40, 200, 60}},
           Case{"connection picture: natural size from the left, cropped",
                362,
                193,
                226,
                193,
                false,
                false,
                {0, 0, 362, 193}},
       }) {
    const RECT r = forms::win32::PicturePlacement(c.picture_width, c.picture_height, c.box_width,
                                                  c.box_height, c.center, c.proportional);
    EXPECT_EQ(
        (std::vector<long>{r.left, r.top, r.right, r.bottom}),
        (std::vector<long>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
        << c.label;
  }
}

}  // namespace
