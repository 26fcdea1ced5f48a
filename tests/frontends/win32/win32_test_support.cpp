/*
 * Test helpers for the Win32 frontend. They read native text as Windows-1252 and find a visible
 * window of a given class on the calling thread (used to spot the open message box).
 * CompareWithModel walks a form's components and, through a Checker, compares each native
 * control's text, visibility, enabled state, tab stop, placement and type-specific values with the
 * model. It writes one line per difference and returns how many there were. Designed lengths are
 * scaled to the form's layout DPI before comparing, and labels are also checked for text that
 * would not fit.
 */
#include "tests/frontends/win32/win32_test_support.h"

#include <commctrl.h>

#include <string>

#include "forms/button.h"
#include "forms/edit.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/progress_bar.h"
#include "forms/win32/display_scale.h"
#include "forms/win32/wide_text.h"

namespace kst_test {

namespace {

using forms::win32::WideToCp1252;

std::wstring WideWindowText(HWND hwnd) {
  // The buffer leaves room for the terminator. It is then cut to the count GetWindowTextW actually
  // copied, so an empty text gives an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Width in pixels of a control's text drawn in the font it was given.
int TextWidth(HWND hwnd) {
  const std::wstring text = WideWindowText(hwnd);
  HDC dc = GetDC(hwnd);
  // A fresh DC carries the system font, so the control's own font is selected to measure what it
  // draws. The previous object is restored before the DC is released.
  HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  SIZE size{0, 0};
  // This is one unwrapped line of text, so it is the width that would have to fit a label that
  // shrinks its font.
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(hwnd, dc);
  return size.cx;
}

// Whether a label's whole text fits its control, as the static control lays
// it out: wrapped at word breaks within the control's width.
bool TextFits(HWND label) {
  const std::wstring text = WideWindowText(label);
  RECT client{};
  GetClientRect(label, &client);
  RECT needed = client;
  HDC dc = GetDC(label);
  HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  // DT_CALCRECT keeps the client width and grows the height for wrapped lines. It widens the
  // rectangle only for a word that cannot be broken, so either overflow fails the check.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  // The client rectangle starts at 0,0, so its right and bottom are its width and height.
  return needed.right - needed.left <= client.right && needed.bottom - needed.top <= client.bottom;
}

std::string ListItem(HWND list, int index) {
  const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_GETTEXT writes the terminator too, hence the extra element, which is trimmed afterwards.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return WideToCp1252(text);
}

class Checker {
 public:
  Checker(const forms::Form& form, std::ostream& out) : form_(form), out_(out) {}

  template <class T>
  void Expect(const std::string& where, const char* what, const T& native, const T& model) {
    if (native == model) return;
    out_ << form_.Name() << "." << where << ": " << what << " shows '" << native
         << "', the model says '" << model << "'\n";
    ++differences_;
  }
  int Differences() const { return differences_; }

 private:
  const forms::Form& form_;
  std::ostream& out_;
  int differences_ = 0;
};

// A control's rectangle in its form's client area.
RECT PlaceInForm(HWND form, HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  // Both corners are converted from screen coordinates into the form's client area at once.
  MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The control's place is the component's, scaled to the form's DPI.
void CompareGeometry(Checker& check, const forms::Control& control, HWND form, HWND hwnd,
                     UINT dpi) {
  const RECT rect = PlaceInForm(form, hwnd);
  // Only the designed values are scaled. The native rectangle is already in pixels at the form's
  // DPI.
  const auto scaled = [dpi](int value) { return forms::win32::Scale(value, dpi); };
  check.Expect(control.Name(), "left", static_cast<int>(rect.left), scaled(control.Left()));
  check.Expect(control.Name(), "top", static_cast<int>(rect.top), scaled(control.Top()));
  check.Expect(control.Name(), "width", static_cast<int>(rect.right - rect.left),
               scaled(control.Width()));
  check.Expect(control.Name(), "height", static_cast<int>(rect.bottom - rect.top),
               scaled(control.Height()));
}

}  // namespace

std::string WindowText(HWND hwnd) {
  return WideToCp1252(WideWindowText(hwnd));
}

HWND ThreadWindowOfClass(const wchar_t* class_name, bool visible_only) {
  struct Search {
    const wchar_t* class_name;
    bool visible_only;
    HWND found;
  } search{class_name, visible_only, nullptr};
  // Only top-level windows of the calling thread are enumerated. The first one matching the class
  // (and, if asked, visible) wins, and returning FALSE stops the walk.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t name[64] = {};
        // Class names longer than the 64-character buffer are cut off and so never match.
        GetClassNameW(hwnd, name, 64);
        if (std::wstring(name) != s->class_name || (s->visible_only && !IsWindowVisible(hwnd))) {
          return TRUE;
        }
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND OpenMessageBox() {
  // "#32770" is the standard dialog class. Requiring visibility skips a box that is not shown yet
  // or has been hidden, but any visible dialog of the thread would be returned.
  return ThreadWindowOfClass(L"#32770", true);
}

int CompareWithModel(forms::win32::Win32Backend& backend, const forms::Form& form,
                     std::ostream& out) {
  Checker check(form, out);
  HWND window = backend.NativeWindow(form);
  const UINT dpi = backend.LayoutDpi(form);
  const auto scaled = [dpi](int value) { return forms::win32::Scale(value, dpi); };
  check.Expect("window", "caption", WindowText(window), form.Caption());
  check.Expect("window", "visible", IsWindowVisible(window) != 0, form.Visible());
  RECT client{};
  GetClientRect(window, &client);
  check.Expect("window", "client width", static_cast<int>(client.right),
               scaled(form.ClientWidth()));
  check.Expect("window", "client height", static_cast<int>(client.bottom),
               scaled(form.ClientHeight()));
  // The form's outer width is in its own lengths, at 96 DPI.
  RECT outer{};
  GetWindowRect(window, &outer);
  // MulDiv turns the outer pixel width back into design lengths, rounding, so at twice the design
  // DPI, 640 pixels compare with a width of 320.
  check.Expect("window", "outer width",
               MulDiv(outer.right - outer.left, forms::win32::kDesignDpi, static_cast<int>(dpi)),
               form.Width());

  for (const forms::Component* component : form.Components()) {
    const auto* control = dynamic_cast<const forms::Control*>(component);
    if (control == nullptr) continue;
    HWND hwnd = backend.NativeWindow(*control);
    const std::string& name = control->Name();
    if (hwnd == nullptr) {
      // Without a native window there is nothing further to compare, so the absence is reported
      // once and the control is skipped.
      check.Expect(name, "native window", std::string("none"), std::string("one"));
      continue;
    }
    // IsWindowVisible also needs the form shown; the style bit is the control's own.
    const bool shown = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    check.Expect(name, "visible", shown, control->Visible());
    check.Expect(name, "enabled", IsWindowEnabled(hwnd) != 0, control->Enabled());
    check.Expect(name, "tab stop", (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0,
                 control->TabStop());
    // Inside the window at every scale, unless designed to lie beyond it.
    if (shown) {
      const RECT place = PlaceInForm(window, hwnd);
      // Only agreement is checked: a control designed to lie partly outside the client area must
      // lie outside it natively too.
      const bool inside = place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                          place.bottom <= client.bottom;
      const bool designed_inside = control->Left() >= 0 && control->Top() >= 0 &&
                                   control->Left() + control->Width() <= form.ClientWidth() &&
                                   control->Top() + control->Height() <= form.ClientHeight();
      check.Expect(name, "inside the window", inside, designed_inside);
    }

    if (const auto* label = dynamic_cast<const forms::Label*>(control)) {
      check.Expect(name, "text", WindowText(hwnd), label->Caption());
      // Auto-sized labels set their own size, so only fixed-size labels have their place compared.
      if (!label->AutoSize()) CompareGeometry(check, *control, window, hwnd, dpi);
      if (!label->AutoSize() && label->ShrinkToFit()) {
        check.Expect(name, "text fits", TextWidth(hwnd) <= scaled(label->Width()), true);
      }
      if (shown) check.Expect(name, "whole text", TextFits(hwnd), true);
    } else if (const auto* button = dynamic_cast<const forms::Button*>(control)) {
      check.Expect(name, "text", WindowText(hwnd), button->Caption());
      CompareGeometry(check, *control, window, hwnd, dpi);
    } else if (const auto* edit = dynamic_cast<const forms::Edit*>(control)) {
      check.Expect(name, "text", WindowText(hwnd), edit->Text());
      CompareGeometry(check, *control, window, hwnd, dpi);
    } else if (const auto* list = dynamic_cast<const forms::ListBox*>(control)) {
      const auto count = static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
      check.Expect(name, "item count", count, list->Items().Count());
      // The index is bounded by both counts, so a count mismatch already reported does not read
      // past either list.
      for (int i = 0; i < count && i < list->Items().Count(); ++i) {
        check.Expect(name, "item", ListItem(hwnd, i), list->Items()[i]);
      }
      check.Expect(name, "selection", static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0)),
                   list->ItemIndex());
      CompareGeometry(check, *control, window, hwnd, dpi);
    } else if (const auto* bar = dynamic_cast<const forms::ProgressBar*>(control)) {
      check.Expect(name, "position", static_cast<int>(SendMessageW(hwnd, PBM_GETPOS, 0, 0)),
                   bar->Position());
      // With FALSE, PBM_GETRANGE returns the range's upper limit.
      check.Expect(name, "maximum", static_cast<int>(SendMessageW(hwnd, PBM_GETRANGE, FALSE, 0)),
                   bar->Max());
      check.Expect(name, "smooth", (GetWindowLongPtrW(hwnd, GWL_STYLE) & PBS_SMOOTH) != 0,
                   bar->Smooth());
      CompareGeometry(check, *control, window, hwnd, dpi);
    }
  }
  return check.Differences();
}

}  // namespace kst_test
