/*
 * Creates a native Win32 window for each form component and keeps it in step with that component.
 * MakeControlPeer picks a peer class from the component's dynamic type, and the peer's constructor
 * creates the window. From then on, ChangedOwn turns each changed Property into window styles or
 * messages, and Command passes notifications from the window back to the component as clicks or
 * selections. The label and progress bar peers limit how often screen readers are notified: a
 * change that comes too soon is held with HoldFor, and Rested tells it later.
 */
#include "forms/win32/control_peers.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "forms/button.h"
#include "forms/combo_box.h"
#include "forms/edit.h"
#include "forms/image.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/progress_bar.h"
#include "forms/progress_pace.h"
#include "forms/win32/wide_text.h"
#include "forms/win32/win32_backend.h"

namespace forms::win32 {

namespace {

// Component text is Windows-1252, so it is widened before it reaches the UTF-16 window API.
void SetText(HWND hwnd, const std::string& text) {
  SetWindowTextW(hwnd, Cp1252ToWide(text).c_str());
}

// A control is used only when the user could reach it.
bool Usable(HWND hwnd) {
  // Button and label commands are checked with this, so a click notification from a hidden or
  // disabled window never reaches the component.
  return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// Milliseconds on a steady clock.
std::int64_t Now() {
  // GetTickCount64 does not wrap as the 32-bit tick count does, so the differences taken in
  // TellText stay valid however long the program runs.
  return static_cast<std::int64_t>(GetTickCount64());
}

// A label rewritten faster than this is told to screen readers once it rests
// this long, as on GTK: the line above the bar, rewritten at every image
// row, would otherwise bury the speech.
constexpr std::int64_t kLabelRestMs = 250;

class LabelPeer final : public ControlPeer {
 public:
  LabelPeer(FormWindow& window, Label& label, int id)
      : ControlPeer(window, label, id), label_(label) {
    // SS_NOTIFY makes the static control send STN_CLICKED, which Command turns into the label's
    // Click.
    Create(WC_STATICW, SS_NOTIFY | AlignmentStyle(), 0);
    SetText(Handle(), label_.Caption());
    ApplyBounds();
  }
  bool Graphic() const override { return true; }
  bool HandCursor() const override { return label_.GetCursor() == Cursor::HandPoint; }
  void Command(WORD code) override {
    if (code == STN_CLICKED && Usable(Handle())) label_.Click();
  }
  // Clears the hold and tells the text as it now stands. If the label has been hidden meanwhile,
  // nothing is told, though the hold is still cleared.
  void Rested() override {
    held_ = false;
    if (IsWindowVisible(Handle())) Told(Now());
  }

 protected:
  void ChangedOwn(Property property) override {
    switch (property) {
      case Property::Caption:
        // Bounds follow the text, because an auto-sized label is measured from its caption and a
        // shrinking label picks its font size from it.
        SetText(Handle(), label_.Caption());
        ApplyBounds();
        TellText();
        break;
      case Property::Visible:
        if (label_.Visible() && !label_.Caption().empty()) TellText();
        break;
      case Property::Alignment:
        // All three alignment bits are cleared first, or the old alignment's bit would stay
        // combined with the new one.
        SetStyle(SS_LEFT | SS_CENTER | SS_RIGHT, false);
        SetStyle(AlignmentStyle(), true);
        InvalidateRect(Handle(), nullptr, TRUE);
        break;
      case Property::AutoSize:
      case Property::Font:
        ApplyBounds();
        break;
      default:
        break;
    }
  }
  // An auto-sized label takes the size of its text. A label that shrinks
  // its text may need another size of its font for its new text or width.
  void ApplyBounds() override {
    // The font is sent on every layout, since Font() may give a different size after a caption or
    // width change.
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
    if (!label_.AutoSize()) {
      ControlPeer::ApplyBounds();
      return;
    }
    // The caption is measured in the window's DPI, so Place receives pixel sizes directly.
    const SIZE text =
        Window()->Backend().Fonts().Measure(label_.Caption(), label_.Font(), Window()->Dpi());
    Place(text.cx, text.cy);
  }
  // A label that shrinks its text to fit takes the largest size of its font
  // in which the text is no wider than the label.
  HFONT Font() const override {
    FontSpec font = label_.Font();
    const UINT dpi = Window()->Dpi();
    if (!label_.AutoSize() && label_.ShrinkToFit()) {
      FontCache& fonts = Window()->Backend().Fonts();
      const int width = Window()->Scaled(label_.Width());
      while (font.size > 1 && fonts.Measure(label_.Caption(), font, dpi).cx > width) --font.size;
    }
    return Window()->Backend().Fonts().Get(font, dpi);
  }

 private:
  // A label's new or newly shown text is told at once when it was at rest
  // and the last told long enough ago, else once it has rested; a hidden
  // label's is not told.
  void TellText() {
    const std::int64_t now = Now();
    // The text counts as at rest only if no hold is pending and both the last change and the last
    // tell are at least kLabelRestMs old. The fields start at -kLabelRestMs, so the first change
    // at any tick count of 0 or more is told at once.
    const bool at_rest =
        !held_ && now - changed_at_ms_ >= kLabelRestMs && now - told_at_ms_ >= kLabelRestMs;
    // The change time is recorded before the visibility check, so changes to a hidden label still
    // delay the next tell.
    changed_at_ms_ = now;
    if (!IsWindowVisible(Handle())) return;
    if (at_rest) {
      Told(now);
    } else {
      // A second change during a hold only moves changed_at_ms_; held_ already marks the pending
      // tell, so the rule in TellText needs no new hold.
      held_ = true;
      HoldFor(static_cast<UINT>(kLabelRestMs));
    }
  }
  DWORD AlignmentStyle() const {
    switch (label_.GetAlignment()) {
      case Alignment::Center:
        return SS_CENTER;
      case Alignment::RightJustify:
        return SS_RIGHT;
      case Alignment::LeftJustify:
        break;
    }
    return SS_LEFT;
  }
  void Told(std::int64_t now) {
    told_at_ms_ = now;
    Notify(EVENT_OBJECT_NAMECHANGE);
  }
  Label& label_;
  std::int64_t changed_at_ms_ = -kLabelRestMs;  // when the text last changed
  std::int64_t told_at_ms_ = -kLabelRestMs;     // when a screen reader was last told
  bool held_ = false;                           // a change waits to be told
};

class ButtonPeer final : public ControlPeer {
 public:
  ButtonPeer(FormWindow& window, Button& button, int id)
      : ControlPeer(window, button, id), button_(button) {
    // The default style gives the button its heavier border. A later Default change also lets the
    // window update which button is its default.
    Create(WC_BUTTONW, button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 0);
    SetText(Handle(), button_.Caption());
    ApplyHint();
  }
  void Command(WORD code) override {
    if (code == BN_CLICKED && Usable(Handle())) button_.Click();
  }

 protected:
  void ChangedOwn(Property property) override {
    switch (property) {
      case Property::Caption:
        SetText(Handle(), button_.Caption());
        break;
      case Property::Default:
        SendMessageW(Handle(), BM_SETSTYLE, button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                     TRUE);
        Window()->UpdateDefaultButton();
        break;
      case Property::Hint:
        ApplyHint();
        break;
      default:
        break;
    }
  }

 private:
  void ApplyHint() { Window()->SetTooltip(Handle(), button_.Hint(), button_.ShowHint()); }
  Button& button_;
};

class EditPeer final : public ControlPeer {
 public:
  EditPeer(FormWindow& window, Edit& edit, int id) : ControlPeer(window, edit, id), edit_(edit) {
    // Read-only is set as a style at creation; afterwards it changes through EM_SETREADONLY,
    // without recreating the window.
    Create(WC_EDITW, ES_LEFT | ES_AUTOHSCROLL | (edit.ReadOnly() ? ES_READONLY : 0),
           WS_EX_CLIENTEDGE);
    SetText(Handle(), edit_.Text());
  }

 protected:
  void ChangedOwn(Property property) override {
    // An edit's text reaches the peer as a Caption change.
    if (property == Property::Caption) SetText(Handle(), edit_.Text());
    if (property == Property::ReadOnly) SendMessageW(Handle(), EM_SETREADONLY, edit_.ReadOnly(), 0);
  }

 private:
  Edit& edit_;
};

class ListBoxPeer final : public ControlPeer {
 public:
  ListBoxPeer(FormWindow& window, ListBox& list, int id)
      : ControlPeer(window, list, id), list_(list) {
    Create(WC_LISTBOXW, Style(), WS_EX_CLIENTEDGE);
    Fill();
  }
  void Command(WORD code) override {
    if (code != LBN_SELCHANGE) return;
    // LB_GETCURSEL gives -1 when nothing is selected, and that value is passed on to the component
    // as it stands.
    const auto selected = static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
    list_.SetItemIndex(selected);
    list_.Click();
  }
  void Rescale() override {
    ControlPeer::Rescale();
    // Owner-drawn rows are sized in scaled pixels, so a DPI change must set their height again.
    if (list_.Style() == ListBoxStyle::OwnerDrawFixed) ApplyItemHeight();
  }
  void MeasureItem(MEASUREITEMSTRUCT& item) override {
    // Fixed owner-drawn lists ask for the item height through this message, scaled like the
    // explicit LB_SETITEMHEIGHT.
    item.itemHeight = static_cast<UINT>(Window()->Scaled(list_.ItemHeight()));
  }
  // Each item drawn as its text, as the list box itself would.
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    // An item ID of -1 (an empty list) gets nothing drawn, not even the focus rectangle.
    if (item.itemID == static_cast<UINT>(-1)) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const auto index = static_cast<int>(item.itemID);
    // An index past the component's items gets only the background and, if focused, the focus
    // rectangle.
    if (index < list_.Items().Count()) {
      // The previous font is selected back afterwards, so the device context is returned as it was
      // received.
      HGDIOBJ previous = SelectObject(item.hDC, Font());
      SetBkMode(item.hDC, TRANSPARENT);
      SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      const std::wstring text = Cp1252ToWide(list_.Items()[index]);
      TextOutW(item.hDC, item.rcItem.left + Window()->Scaled(2), item.rcItem.top, text.c_str(),
               static_cast<int>(text.size()));
      SelectObject(item.hDC, previous);
    }
    if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
  }

 protected:
  void ChangedOwn(Property property) override {
    switch (property) {
      case Property::Items:
      case Property::Sorted:  // the component has put its items in order
        Fill();
        break;
      case Property::ItemIndex:
        SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
        break;
      case Property::ItemHeight:
        ApplyItemHeight();
        break;
      case Property::Style:
      // These styles cannot change on a live list box. Recreate replaces the window, and the new
      // window starts empty, hence the refill.
      case Property::MultiSelect:  // fixed when the list box is created
        Recreate(WC_LISTBOXW, Style(), WS_EX_CLIENTEDGE);
        Fill();
        break;
      default:
        break;
    }
  }

 private:
  DWORD Style() const {
    DWORD style = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    // LBS_HASSTRINGS keeps the strings stored in an owner-drawn list, so LB_ADDSTRING in Fill
    // still holds the text.
    if (list_.Style() == ListBoxStyle::OwnerDrawFixed) style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    if (list_.MultiSelect()) {
      style |= list_.ExtendedSelect() ? DWORD{LBS_EXTENDEDSEL} : DWORD{LBS_MULTIPLESEL};
    }
    return style;
  }
  void ApplyItemHeight() {
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, Window()->Scaled(list_.ItemHeight()));
  }
  void Fill() {
    // Redraw is off while the list is rebuilt, so it is not repainted once per added item. Turning
    // it back on does not repaint, hence the InvalidateRect.
    SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
    for (const std::string& item : list_.Items().Strings()) {
      const std::wstring text = Cp1252ToWide(item);
      SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (list_.Style() == ListBoxStyle::OwnerDrawFixed) ApplyItemHeight();
    // An ItemIndex of -1 becomes an all-ones WPARAM, which LB_SETCURSEL takes as clearing the
    // selection.
    SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  ListBox& list_;
};

class ComboBoxPeer final : public ControlPeer {
 public:
  ComboBoxPeer(FormWindow& window, ComboBox& combo, int id)
      : ControlPeer(window, combo, id), combo_(combo) {
    Create(WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0);
    ApplyBounds();
    Fill();
  }
  void Command(WORD code) override {
    if (code != CBN_SELCHANGE) return;
    // Only user changes raise CBN_SELCHANGE, so setting CB_SETCURSEL from ChangedOwn does not come
    // back here as a selection.
    combo_.SetItemIndex(static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)));
    combo_.Select();
  }

 protected:
  void ChangedOwn(Property property) override {
    if (property == Property::Items) Fill();
    if (property == Property::ItemIndex) {
      SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()), 0);
    }
  }
  // The window's height includes the list it drops down.
  void ApplyBounds() override {
    constexpr int kDropDownRows = 8;
    // Example: a box 21 units high at a scale of 1 gets a 189-pixel window, one row for the field
    // and eight rows of the same height for the list.
    const int height = Window()->Scaled(combo_.Height()) * (kDropDownRows + 1);
    Place(Window()->Scaled(combo_.Width()), height);
  }

 private:
  void Fill() {
    SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
    for (const std::string& item : combo_.Items().Strings()) {
      const std::wstring text = Cp1252ToWide(item);
      SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()), 0);
  }
  ComboBox& combo_;
};

class ProgressBarPeer final : public ControlPeer {
 public:
  ProgressBarPeer(FormWindow& window, ProgressBar& bar, int id)
      : ControlPeer(window, bar, id), bar_(bar) {
    Create(PROGRESS_CLASSW, bar.Smooth() ? PBS_SMOOTH : 0, 0);
    ApplyRange();
    SendMessageW(Handle(), PBM_SETSTEP, static_cast<WPARAM>(bar_.Step()), 0);
  }
  void Rested() override {
    // The pace may still refuse the position; TellPosition then holds again until the time it
    // names.
    held_ = false;
    TellPosition();
  }

 protected:
  void ChangedOwn(Property property) override {
    switch (property) {
      case Property::Range:
        ApplyRange();
        break;
      case Property::Position:
        SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
        TellPosition();
        break;
      case Property::Step:
        SendMessageW(Handle(), PBM_SETSTEP, static_cast<WPARAM>(bar_.Step()), 0);
        break;
      case Property::Smooth:
        SetStyle(PBS_SMOOTH, bar_.Smooth());
        break;
      case Property::Visible:
        TellPosition();
        break;
      default:
        break;
    }
  }

 private:
  void ApplyRange() {
    // PBM_SETRANGE32 takes the minimum in wParam and the maximum in lParam. The position is sent
    // again after it, as the control keeps its position within the range it had when the position
    // was set.
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(bar_.Min()), bar_.Max());
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
    TellPosition();
  }
  // The bar is drawn at every position; a screen reader reads and is told
  // the percentage at the pace of forms::ProgressPace. A hidden bar (the
  // power-on wait keeps one) says nothing.
  void TellPosition() {
    if (!IsWindowVisible(Handle())) return;
    // Example: Min 0, Max 200, Position 84. If Percent gives 42, the reader value becomes "42 %".
    if (pace_.Tell(bar_.Min(), bar_.Max(), bar_.Position(), Now())) {
      const int percent = ProgressPace::Percent(bar_.Min(), bar_.Max(), bar_.Position());
      SetReaderValue(std::to_wstring(percent) + L" %");
      Notify(EVENT_OBJECT_VALUECHANGE);
    } else if (const auto due = pace_.HeldUntil(); due && !held_) {
      held_ = true;
      HoldFor(static_cast<UINT>(std::max<std::int64_t>(*due - Now(), 0)));
    }
  }
  ProgressBar& bar_;
  ProgressPace pace_;
  bool held_ = false;  // a position waits to be told
};

class ImagePeer final : public ControlPeer {
 public:
  ImagePeer(FormWindow& window, Image& image, int id)
      : ControlPeer(window, image, id), image_(image) {
    Create(WC_STATICW, SS_OWNERDRAW, 0);
  }
  bool Graphic() const override { return true; }
  long ReaderRole() const override { return ROLE_SYSTEM_GRAPHIC; }
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    // Where the picture does not reach, the form shows through.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    // The picture is fitted into the item rectangle by its Center and Proportional settings, at
    // the window's DPI.
    DrawPicture(item.hDC, item.rcItem, Window()->Backend().Pictures().Get(image_.Picture()),
                image_.Center(), image_.Proportional(), Window()->Dpi());
  }

 protected:
  void ChangedOwn(Property property) override {
    // Only repainting is needed, since DrawItem reads the picture and its layout from the
    // component each time.
    if (property == Property::Picture || property == Property::PictureLayout) {
      InvalidateRect(Handle(), nullptr, TRUE);
    }
  }

 private:
  Image& image_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeControlPeer(FormWindow& window, Control& control, int id) {
  // The casts are tried in this order and the first match wins, so a class derived from one listed
  // here gets that class's peer. Any other control gets nullptr.
  if (auto* label = dynamic_cast<Label*>(&control)) {
    return std::make_unique<LabelPeer>(window, *label, id);
  }
  if (auto* button = dynamic_cast<Button*>(&control)) {
    return std::make_unique<ButtonPeer>(window, *button, id);
  }
  if (auto* edit = dynamic_cast<Edit*>(&control)) {
    return std::make_unique<EditPeer>(window, *edit, id);
  }
  if (auto* list = dynamic_cast<ListBox*>(&control)) {
    return std::make_unique<ListBoxPeer>(window, *list, id);
  }
  if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
    return std::make_unique<ComboBoxPeer>(window, *combo, id);
  }
  if (auto* bar = dynamic_cast<ProgressBar*>(&control)) {
    return std::make_unique<ProgressBarPeer>(window, *bar, id);
  }
  if (auto* image = dynamic_cast<Image*>(&control)) {
    return std::make_unique<ImagePeer>(window, *image, id);
  }
  return nullptr;
}

}  // namespace forms::win32
