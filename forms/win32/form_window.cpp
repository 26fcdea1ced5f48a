/*
 * Builds a form's native window and the peers that tie each component to it. The constructor
 * creates the window at the current DPI and gives the form a FormPeer, each timer a TimerPeer and
 * each supported control a ControlPeer, then orders and shows them. Model changes arrive through
 * the peers' Changed methods, which restyle, move, refont or repaint the native windows. Window
 * messages flow the other way through Procedure and Handle, which find a peer by id or handle and
 * call into the model, mostly under Guard. Lengths are design-DPI values passed through Scaled.
 * Focus repair and screen-reader announcements are deferred to one posted settle message.
 */
#include "forms/win32/form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <tuple>

#include "forms/application.h"
#include "forms/button.h"
#include "forms/win32/control_peers.h"
#include "forms/win32/display_scale.h"
#include "forms/win32/wide_text.h"
#include "forms/win32/win32_backend.h"

namespace forms::win32 {

namespace {

// Control identifiers start above the dialog manager's IDOK..IDHELP.
constexpr int kFirstControlId = 100;

// False for a null handle even when GetFocus also returns null, so a control without a window
// never counts as focused.
bool IsFocus(HWND hwnd) {
  return hwnd != nullptr && GetFocus() == hwnd;
}

}  // namespace

// The form's own peer: hands its property changes to the window.
class FormPeer final : public ComponentPeer {
 public:
  explicit FormPeer(FormWindow& window) : window_(&window) {}
  void Changed(Property property) override {
    if (window_ != nullptr) window_->FormChanged(property);
  }
  // Called from the window's destructor; afterwards the form's property changes are dropped
  // instead of reaching a destroyed window.
  void Detach() { window_ = nullptr; }

 private:
  FormWindow* window_;
};

// ---- ControlPeer

ControlPeer::ControlPeer(FormWindow& window, Control& control, int id)
    : window_(&window), control_(control), id_(id) {}

// Once the form window is gone, Detach has cleared hwnd_: the control went with its parent and is
// not destroyed twice.
ControlPeer::~ControlPeer() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void ControlPeer::Detach() {
  hwnd_ = nullptr;
  window_ = nullptr;
}

HFONT ControlPeer::Font() const {
  return window_->Backend().Fonts().Get(control_.Font(), window_->Dpi());
}

// Called by ApplyDpi after dpi_ changed: both the font height and the bounds are derived from
// dpi_.
void ControlPeer::Rescale() {
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
  ApplyBounds();
}

void ControlPeer::Create(const wchar_t* window_class, DWORD style, DWORD ex_style) {
  // Visibility, enabling and tab stop follow the model when the control is created; later changes
  // arrive through Changed.
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  if (control_.Visible()) style |= WS_VISIBLE;
  if (!control_.Enabled()) style |= WS_DISABLED;
  if (control_.TabStop()) style |= WS_TABSTOP;
  // The control id is passed as the child's menu handle, which is how WM_COMMAND, WM_DRAWITEM and
  // WM_MEASUREITEM find the peer through PeerById.
  hwnd_ = CreateWindowExW(ex_style, window_class, L"", style, window_->Scaled(control_.Left()),
                          window_->Scaled(control_.Top()), window_->Scaled(control_.Width()),
                          window_->Scaled(control_.Height()), window_->Handle(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                          window_->Backend().Instance(), nullptr);
  // No redraw for a brand-new control; later font changes pass TRUE.
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  ApplyReaderName();
}

void ControlPeer::Notify(DWORD event) const {
  NotifyWinEvent(event, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

void ControlPeer::HoldFor(UINT ms) {
  // Waits use ids from kControlTimerBase plus the control id, apart from the form's timers
  // numbered from 1. Handle kills each on its first tick and calls Rested.
  SetTimer(window_->Handle(), FormWindow::kControlTimerBase + static_cast<UINT_PTR>(id_), ms,
           nullptr);
}

void ControlPeer::ApplyReaderName() {
  reader_name_.Attach(hwnd_, Cp1252ToWide(control_.AccessibleName()), ReaderRole());
}

// The new window is made before the old one is destroyed, so hwnd_ already names the replacement
// when focus is restored.
void ControlPeer::Recreate(const wchar_t* window_class, DWORD style, DWORD ex_style) {
  const bool had_focus = IsFocus(hwnd_);
  HWND old = hwnd_;
  Create(window_class, style, ex_style);
  DestroyWindow(old);
  // A new window starts at the top of the z-order, which also drives the Tab order, so the order
  // is rebuilt.
  window_->ArrangeZOrder();
  if (had_focus) SetFocus(hwnd_);
}

void ControlPeer::SetStyle(DWORD bits, bool on) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD updated = on ? (style | bits) : (style & ~bits);
  // An unchanged style skips both the write and the repaint.
  if (updated == style) return;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(updated));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ControlPeer::Changed(Property property) {
  // A detached peer, or one whose window was never made, ignores model changes.
  if (hwnd_ == nullptr) return;
  switch (property) {
    case Property::Bounds:
      ApplyBounds();
      break;
    case Property::Visible:
      ApplyVisible();
      // Visible and Font also reach ChangedOwn, so a control type can react after the shared step.
      ChangedOwn(property);
      break;
    case Property::Enabled:
      ApplyEnabled();
      break;
    case Property::TabOrder:
      SetStyle(WS_TABSTOP, control_.TabStop());
      window_->ArrangeZOrder();
      break;
    case Property::Font:
      SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
      ChangedOwn(property);
      break;
    case Property::Color:
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    case Property::Accessibility:
      ApplyReaderName();
      break;
    default:
      ChangedOwn(property);
      break;
  }
}

void ControlPeer::ApplyBounds() {
  // Place reads the position itself and takes the size as arguments, so a caller can place the
  // control with a size of its own.
  Place(window_->Scaled(control_.Width()), window_->Scaled(control_.Height()));
}

// Without copying the old contents: a control moved while shown would keep
// stale pixels of where it stood (seen with list boxes under Wine).
void ControlPeer::Place(int width, int height) {
  SetWindowPos(hwnd_, nullptr, window_->Scaled(control_.Left()), window_->Scaled(control_.Top()),
               width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

void ControlPeer::ApplyVisible() {
  // Focus is read before hiding or disabling, because afterwards the control no longer holds it.
  const bool had_focus = IsFocus(hwnd_);
  ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
  MoveFocusOnIfLost(had_focus);
}

void ControlPeer::ApplyEnabled() {
  const bool had_focus = IsFocus(hwnd_);
  EnableWindow(hwnd_, control_.Enabled());
  MoveFocusOnIfLost(had_focus);
}

// A control that goes away or off while it has the focus hands it on, so
// the keyboard keeps working on the active form.
void ControlPeer::MoveFocusOnIfLost(bool had_focus) {
  // Nothing to do if the control never had the focus, or can still take it.
  if (!had_focus || (control_.Visible() && control_.Enabled())) return;
  HWND form = window_->Handle();
  if (GetActiveWindow() != form) return;
  // GetNextDlgTabItem can come back to the control itself when nothing else takes Tab; the focus
  // is then left alone.
  if (HWND next = GetNextDlgTabItem(form, hwnd_, FALSE); next != nullptr && next != hwnd_) {
    SendMessageW(form, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
  }
}

namespace {

// Blue as designed; under a high-contrast scheme, the scheme's colour for
// links, which its background is chosen to show.
COLORREF LinkColor() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  const bool high =
      SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != 0 &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
  return high ? GetSysColor(COLOR_HOTLIGHT) : RGB(0, 0, 255);
}

}  // namespace

HBRUSH ControlPeer::Colors(HDC dc) {
  const Color color = control_.GetColor();
  // For example, a default-coloured edit paints on the window colour, while a graphic control or
  // any chosen colour gets the button face that WM_CTLCOLORDLG gives the form.
  const int background = color == Color::Default && !Graphic() ? COLOR_WINDOW : COLOR_BTNFACE;
  SetBkColor(dc, GetSysColor(background));
  SetTextColor(dc,
               control_.Font().color == Color::Blue ? LinkColor() : GetSysColor(COLOR_WINDOWTEXT));
  // System colour brushes belong to the system and are never deleted.
  return GetSysColorBrush(background);
}

// ---- TimerPeer

TimerPeer::TimerPeer(FormWindow& window, Timer& timer, UINT_PTR id)
    : window_(&window), timer_(timer), id_(id) {
  // Starts counting at once if the timer is already enabled with a positive interval.
  Arm();
}

TimerPeer::~TimerPeer() {
  // Skipped after Detach: the timers went with the window.
  if (window_ != nullptr) KillTimer(window_->Handle(), id_);
}

void TimerPeer::Changed(Property property) {
  if (property == Property::Interval || property == Property::Enabled) Arm();
}

// SetTimer on a running id restarts its countdown, as a change must.
void TimerPeer::Arm() {
  if (window_ == nullptr) return;
  // A zero interval counts as stopped, as a disabled timer does.
  if (timer_.Enabled() && timer_.Interval() > 0) {
    SetTimer(window_->Handle(), id_, timer_.Interval(), nullptr);
  } else {
    KillTimer(window_->Handle(), id_);
  }
}

// ---- FormWindow

DWORD FormWindow::StyleFor(BorderStyle border, BorderIcons icons) {
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  if (icons.system_menu) style |= WS_SYSMENU;
  // A dialog border gets no minimize or maximize box, whatever the icons ask.
  if (border != BorderStyle::Dialog) {
    if (icons.minimize) style |= WS_MINIMIZEBOX;
    if (icons.maximize) style |= WS_MAXIMIZEBOX;
  }
  if (border == BorderStyle::Sizeable) style |= WS_THICKFRAME;
  return style;
}

DWORD FormWindow::ExStyleFor(BorderStyle border) {
  return border == BorderStyle::Dialog ? WS_EX_DLGMODALFRAME : 0;
}

FormWindow::FormWindow(Win32Backend& backend, Form& form, HWND owner)
    : backend_(backend),
      form_(form),
      dpi_(SystemDpi()),
      settle_message_(RegisterWindowMessageW(L"KstFormSettle")),
      // What the form announced before it had a window is said once it shows.
      pending_(Cp1252ToWide(form.Announcement())) {
  const DWORD style = StyleFor(form.GetBorderStyle(), form.GetBorderIcons());
  const DWORD ex_style = ExStyleFor(form.GetBorderStyle());
  // The client size is the design size at the system DPI: 300 by 200 at 144 DPI becomes 450 by 300
  // before the frame is added.
  const RECT frame = FrameAround(
      RECT{0, 0, Scaled(form.ClientWidth()), Scaled(form.ClientHeight())}, style, ex_style, dpi_);
  // this goes in as the creation parameter, which Procedure stores on WM_NCCREATE, so messages
  // sent during creation already reach Handle.
  CreateWindowExW(ex_style, ClassName(), Cp1252ToWide(form.Caption()).c_str(), style, CW_USEDEFAULT,
                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                  backend.Instance(), this);  // WM_NCCREATE sets hwnd_
  // The monitor the window came up on may have a DPI of its own.
  if (const UINT dpi = WindowDpi(hwnd_); dpi != dpi_) {
    dpi_ = dpi;
    // Only the frame needs redoing here; the controls are made afterwards, already at the new
    // dpi_.
    ApplyFrame();
  }

  auto form_peer = std::make_unique<FormPeer>(*this);
  // The form owns the peer; the raw pointer is kept only so the destructor can detach it.
  form_peer_ = form_peer.get();
  form.SetPeer(std::move(form_peer));

  int id = kFirstControlId;
  for (Component* component : form.Components()) {
    if (auto* timer = dynamic_cast<Timer*>(component)) {
      // Timers are numbered from 1 in component order; WM_TIMER maps id n back to timers_[n - 1].
      auto peer = std::make_unique<TimerPeer>(*this, *timer, timers_.size() + 1);
      timers_.push_back(peer.get());
      timer->SetPeer(std::move(peer));
    } else if (auto* control = dynamic_cast<Control*>(component)) {
      // When MakeControlPeer returns null the control gets no window, but its id is still used up.
      if (auto peer = MakeControlPeer(*this, *control, id++)) {
        controls_.push_back(peer.get());
        control->SetPeer(std::move(peer));
      }
    }
  }
  // Z-order and the default button need every control's window; showing comes last, so the form
  // appears complete and focus can land on a control.
  ArrangeZOrder();
  UpdateDefaultButton();
  ApplyIcon();
  if (form.Visible()) ApplyVisible();
}

FormWindow::~FormWindow() {
  // Peers are detached before the window goes, so their own destructors, run whenever the
  // components drop them, touch no destroyed window or timer.
  for (ControlPeer* peer : controls_) peer->Detach();
  for (TimerPeer* peer : timers_) peer->Detach();
  form_peer_->Detach();
  // The window and its controls go without calling back into the form.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

int FormWindow::Scaled(int value) const {
  return Scale(value, dpi_);
}

const ControlPeer* FormWindow::PeerOf(const Component& component) const {
  for (const ControlPeer* peer : controls_) {
    if (&peer->Target() == &component) return peer;
  }
  return nullptr;
}

// Ids are handed out one per control from kFirstControlId, so the first match is the only one.
ControlPeer* FormWindow::PeerById(int id) const {
  for (ControlPeer* peer : controls_) {
    if (peer->Id() == id) return peer;
  }
  return nullptr;
}

ControlPeer* FormWindow::PeerByHandle(HWND control) const {
  for (ControlPeer* peer : controls_) {
    if (peer->Handle() == control) return peer;
  }
  return nullptr;
}

void FormWindow::Guard(const std::function<void()>& handler) const {
  form_.App().RunGuarded(handler);
}

void FormWindow::ArrangeZOrder() {
  std::vector<ControlPeer*> input;
  std::vector<ControlPeer*> graphic;
  // Input controls come first, sorted by tab order, then graphic ones in reverse list order; the
  // dialog manager's Tab follows this z-order.
  for (ControlPeer* peer : controls_) (peer->Graphic() ? graphic : input).push_back(peer);
  std::stable_sort(input.begin(), input.end(), [](const ControlPeer* a, const ControlPeer* b) {
    // Controls without a place in the tab order come after those with one.
    const auto rank = [](const ControlPeer* peer) {
      const int order = peer->Target().TabOrder();
      // For example, tab orders 2, -1, 0 rank as 2, INT_MAX, 0 and sort to 0, 2, then the
      // unordered one; stable_sort keeps equal ranks in list order.
      return order < 0 ? INT_MAX : order;
    };
    return rank(a) < rank(b);
  });
  std::reverse(graphic.begin(), graphic.end());
  // Each window is put just below the one placed before it, so the first in the order ends up on
  // top.
  HWND above = HWND_TOP;
  for (const std::vector<ControlPeer*>* group : {&input, &graphic}) {
    for (ControlPeer* peer : *group) {
      SetWindowPos(peer->Handle(), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      above = peer->Handle();
    }
  }
}

void FormWindow::UpdateDefaultButton() {
  for (ControlPeer* peer : controls_) {
    const auto* button = dynamic_cast<const Button*>(&peer->Target());
    if (button != nullptr && button->Default()) {
      // Straight to the dialog procedure: DM_SETDEFID shares its number
      // with the form messages that this window's procedure dispatches.
      DefDlgProcW(hwnd_, DM_SETDEFID, static_cast<WPARAM>(peer->Id()), 0);
      // Only the first default button in control order counts.
      return;
    }
  }
}

void FormWindow::SetTooltip(HWND tool, const std::string& text, bool show) {
  // The tooltip window is made only when a tip is first shown; hiding a tip before then does
  // nothing.
  if (tooltip_ == nullptr) {
    if (!show) return;
    tooltip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, backend_.Instance(), nullptr);
  }
  std::wstring wide = Cp1252ToWide(text);
  TTTOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip watch that
  // control's mouse messages itself.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = hwnd_;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = wide.data();
  // The old tool is always removed first, so new text replaces it and an empty text or a hide
  // leaves none.
  SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  if (show && !text.empty())
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void FormWindow::FormChanged(Property property) {
  switch (property) {
    case Property::Caption:
      SetWindowTextW(hwnd_, Cp1252ToWide(form_.Caption()).c_str());
      break;
    case Property::ClientSize:
    case Property::BorderStyle:
    case Property::BorderIcons:
      // Any of these changes the outer size, which is recomputed from the client size.
      ApplyFrame();
      break;
    case Property::Visible:
      ApplyVisible();
      // Showing can leave the focus nowhere, so a settle pass is queued.
      SettleSoon();
      break;
    case Property::Announcement:
      // The latest word stands: a screen reader is told what is, not each
      // change that led there within one handler.
      pending_ = Cp1252ToWide(form_.Announcement());
      SettleSoon();
      break;
    case Property::Icon:
      ApplyIcon();
      break;
    case Property::Font:
    case Property::Color:
      InvalidateRect(hwnd_, nullptr, TRUE);
      break;
    default:
      break;
  }
}

void FormWindow::ApplyFrame() {
  // Visibility and enabling belong to the window's state, not its border, so they survive the
  // restyle.
  constexpr DWORD kKept = WS_VISIBLE | WS_DISABLED;
  const auto old_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD style =
      StyleFor(form_.GetBorderStyle(), form_.GetBorderIcons()) | (old_style & kKept);
  const DWORD ex_style = ExStyleFor(form_.GetBorderStyle());
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style));
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style));
  const RECT frame = FrameAround(
      RECT{0, 0, Scaled(form_.ClientWidth()), Scaled(form_.ClientHeight())}, style, ex_style, dpi_);
  // SWP_FRAMECHANGED makes the new styles take effect; the position is kept.
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void FormWindow::ApplyIcon() {
  std::wstring name = Cp1252ToWide(form_.Icon());
  const wchar_t* resource = name.c_str();
  // An empty icon name means the module's own icon.
  if (name.empty()) {
    // The application's icon: the module's first icon group.
    LPCWSTR first = nullptr;
    EnumResourceNamesW(
        backend_.Instance(), MAKEINTRESOURCEW(14),  // RT_GROUP_ICON
        [](HMODULE, LPCWSTR, LPWSTR found, LONG_PTR param) -> BOOL {
          *reinterpret_cast<LPCWSTR*>(param) = found;
          // Returning FALSE stops after the first group; the call then reports failure, which is
          // ignored because first tells the outcome.
          return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    if (first == nullptr) return;
    // An integer id is used as it is; a string name is copied into name, and resource points at
    // that copy.
    if (IS_INTRESOURCE(first)) {
      resource = first;
    } else {
      name = first;
      resource = name.c_str();
    }
  }
  for (const auto& [which, metric_x, metric_y] :
       {std::tuple{WPARAM{ICON_BIG}, SM_CXICON, SM_CYICON},
        std::tuple{WPARAM{ICON_SMALL}, SM_CXSMICON, SM_CYSMICON}}) {
    // LR_SHARED leaves the icons owned by the system, so they are not destroyed with the window.
    HANDLE icon = LoadImageW(backend_.Instance(), resource, IMAGE_ICON, GetSystemMetrics(metric_x),
                             GetSystemMetrics(metric_y), LR_SHARED);
    if (icon != nullptr) SendMessageW(hwnd_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
  }
}

void FormWindow::PlaceOnShow() {
  RECT window{};
  GetWindowRect(hwnd_, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetWindow(hwnd_, GW_OWNER);
  // Owner-centred forms fall back to the screen centre when there is no visible owner; Designed
  // keeps the position the window was created at.
  if (form_.Position() == FormPosition::OwnerFormCenter && owner != nullptr &&
      IsWindowVisible(owner)) {
    GetWindowRect(owner, &area);
  } else if (form_.Position() == FormPosition::Designed) {
    return;
  }
  // For example, a 400-pixel-wide window on a 1920-pixel screen gets left = 760.
  int left = area.left + (area.right - area.left - width) / 2;
  int top = area.top + (area.bottom - area.top - height) / 2;
  // Keep the title bar on the screen.
  left = std::clamp(left, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  top = std::clamp(top, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::ApplyDpi(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  // WM_DPICHANGED's rectangle is already sized for the new DPI, so the frame isn't recomputed.
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (ControlPeer* peer : controls_) peer->Rescale();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void FormWindow::ApplyVisible() {
  if (!form_.Visible()) {
    ShowWindow(hwnd_, SW_HIDE);
    return;
  }
  // Placement happens only on a hidden-to-shown change, so a form the user moved stays put while
  // it remains shown.
  if (!IsWindowVisible(hwnd_)) PlaceOnShow();
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  // The window was not made by the dialog functions, which would have
  // focused the first control in the tab order: do it here.
  if (!IsChild(hwnd_, GetFocus())) {
    if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE); first != nullptr) {
      SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
  }
}

void FormWindow::SettleSoon() {
  // At most one settle message is in flight, and Handle clears the flag on receipt. A failed post
  // leaves it false, so the next change tries again.
  if (!settle_posted_) settle_posted_ = PostMessageW(hwnd_, settle_message_, 0, 0) != 0;
}

ControlPeer* FormWindow::PeerHolding(HWND focus) const {
  for (ControlPeer* peer : controls_) {
    // Also matches a window nested inside a control.
    if (peer->Handle() == focus || IsChild(peer->Handle(), focus)) return peer;
  }
  return nullptr;
}

void FormWindow::Settle() {
  // Hidden, or behind a message box or another form: said once the window
  // is active again, with its focus back.
  if (!IsWindowVisible(hwnd_) || GetActiveWindow() != hwnd_) return;
  HWND focus = GetFocus();
  // The focus counts as lost when it is outside the form, or on a control now hidden or disabled.
  if (!IsChild(hwnd_, focus) || !IsWindowVisible(focus) || !IsWindowEnabled(focus)) {
    // The next stop after the one lost, as Tab goes; the first without one.
    HWND next = GetNextDlgTabItem(hwnd_, IsChild(hwnd_, focus) ? focus : nullptr, FALSE);
    if (next != nullptr && IsWindowVisible(next) && IsWindowEnabled(next)) {
      SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
    }
  }
  // The focus is repaired even when there is nothing to announce.
  if (pending_.empty()) return;
  ControlPeer* peer = PeerHolding(GetFocus());
  if (peer == nullptr) return;
  peer->Describe(std::move(pending_));
  // A moved-from string is in an unspecified state, so it is emptied for the next check.
  pending_.clear();
  // Focus again on the same control makes a screen reader read it anew,
  // with its description: the step's title and first line.
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, peer->Handle(), OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_FOCUS, peer->Handle(), OBJID_CLIENT, CHILDID_SELF);
}

LRESULT CALLBACK FormWindow::Procedure(HWND hwnd, UINT msg, WPARAM w_param, LPARAM l_param) {
  // WM_NCCREATE is the first message that carries the creation parameter; from here on,
  // GWLP_USERDATA finds the FormWindow.
  if (msg == WM_NCCREATE) {
    auto* window =
        static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(l_param)->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages before WM_NCCREATE, or after the destructor cleared the pointer, get default dialog
  // handling.
  if (window == nullptr) return DefDlgProcW(hwnd, msg, w_param, l_param);
  return window->Handle(msg, w_param, l_param);
}

LRESULT FormWindow::Handle(UINT msg, WPARAM w_param, LPARAM l_param) {
  if (msg == settle_message_) {
    // The flag is cleared before settling, so a change made during Settle can post again.
    settle_posted_ = false;
    Guard([this] { Settle(); });
    return 0;
  }
  switch (msg) {
    case WM_COMMAND:
      // LOWORD of wParam is the control id and HIWORD the notification code.
      if (ControlPeer* peer = PeerById(LOWORD(w_param)); peer != nullptr) {
        Guard([peer, w_param] { peer->Command(HIWORD(w_param)); });
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l_param);
      if (ControlPeer* peer = PeerById(static_cast<int>(item->CtlID)); peer != nullptr) {
        peer->DrawItem(*item);
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(l_param);
      if (ControlPeer* peer = PeerById(static_cast<int>(item->CtlID)); peer != nullptr) {
        peer->MeasureItem(*item);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (ControlPeer* peer = PeerByHandle(reinterpret_cast<HWND>(l_param)); peer != nullptr) {
        // A null brush leaves the default colours.
        if (HBRUSH brush = peer->Colors(reinterpret_cast<HDC>(w_param)); brush != nullptr) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      break;
    case WM_DPICHANGED:
      // HIWORD of wParam holds the new vertical DPI; lParam points at the suggested window
      // rectangle.
      ApplyDpi(HIWORD(w_param), *reinterpret_cast<const RECT*>(l_param));
      return 0;
    case WM_CTLCOLORDLG:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SETCURSOR:
      if (ControlPeer* peer = PeerByHandle(reinterpret_cast<HWND>(w_param));
          peer != nullptr && peer->HandCursor() && LOWORD(l_param) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // IDC_HAND
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // After the dialog procedure has given the focus back.
      if (LOWORD(w_param) != WA_INACTIVE && !pending_.empty()) SettleSoon();
      break;
    case WM_TIMER:
      // Ids from kControlTimerBase up are control waits; lower ids index timers_.
      if (w_param >= kControlTimerBase) {
        KillTimer(hwnd_, w_param);  // a wait ends once
        if (ControlPeer* peer = PeerById(static_cast<int>(w_param - kControlTimerBase)))
          Guard([peer] { peer->Rested(); });
        return 0;
      }
      if (w_param >= 1 && w_param <= timers_.size()) {
        // For example, id 2 is the second timer, timers_[1].
        Timer& timer = timers_[w_param - 1]->Target();
        Guard([&timer] { timer.Tick(); });
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing follows the form's rules (hide, end the loop or the modal
      // display); the window itself lives until the form goes.
      Guard([this] { form_.Close(); });
      return 0;
    default:
      // Form messages; WM_USER itself is the dialog manager's DM_GETDEFID,
      // and from 0xC000 on are the system's registered messages.
      if (msg > DM_GETDEFID && msg < 0xC000) {
        Message message;
        message.Msg = msg;
        message.WParam = w_param;
        message.LParam = l_param;
        Guard([this, &message] { form_.Dispatch(message); });
        // Dispatch leaves its answer in message.Result, which becomes the message's return value.
        return message.Result;
      }
      break;
  }
  // Unhandled messages, and handled ones that fall through with break, go to the dialog procedure.
  return DefDlgProcW(hwnd_, msg, w_param, l_param);
}

}  // namespace forms::win32
