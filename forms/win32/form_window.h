#pragma once
// A form's top-level window and the peers that keep it and its native
// controls in step with the components. The window class runs the system's
// dialog procedure, so the dialog manager handles focus, Tab, Enter and
// mnemonics; the window procedure routes control notifications, timer ticks
// and posted form messages to the components.

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "forms/form.h"
#include "forms/timer.h"
#include "forms/win32/reader_name.h"

namespace forms::win32 {

class Win32Backend;
class FormWindow;

// A native control standing for one component.
class ControlPeer : public ComponentPeer {
 public:
  ControlPeer(FormWindow& window, Control& control, int id);
  ~ControlPeer() override;
  ControlPeer(const ControlPeer&) = delete;
  ControlPeer& operator=(const ControlPeer&) = delete;

  HWND Handle() const { return hwnd_; }
  int Id() const { return id_; }
  Control& Target() const { return control_; }
  // The form's window is going: forget it and the control, which goes with it.
  void Detach();

  void Changed(Property property) override;

  // Labels and pictures are drawn below the controls that take input.
  virtual bool Graphic() const { return false; }
  virtual void Command(WORD /*code*/) {}
  virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT& /*item*/) {}
  // Colours for WM_CTLCOLOR*: the background brush, or null for the default.
  virtual HBRUSH Colors(HDC dc);
  virtual bool HandCursor() const { return false; }
  // The role a screen reader is told, where the system's is wrong; 0 keeps it.
  virtual long ReaderRole() const { return 0; }
  // The window's DPI has changed: the font and the place again, and
  // whatever else the control keeps in pixels.
  virtual void Rescale();
  // What a screen reader reads as the control's description until it loses
  // the focus; the caller sends the WinEvent that says so.
  void Describe(std::wstring text) { reader_name_.SetDescription(std::move(text)); }
  // The wait started by HoldFor is over.
  virtual void Rested() {}

 protected:
  // Creates the control with the component's geometry, visibility, state and font.
  void Create(const wchar_t* window_class, DWORD style, DWORD ex_style);
  // Destroys and creates the control again, for styles fixed at creation.
  void Recreate(const wchar_t* window_class, DWORD style, DWORD ex_style);
  virtual void ChangedOwn(Property /*property*/) {}
  virtual void ApplyBounds();
  // Moves the control to the component's place, scaled, with the given
  // size in pixels.
  void Place(int width, int height);
  void SetStyle(DWORD bits, bool on);
  FormWindow* Window() const { return window_; }
  // The font the control is drawn in: its component's, unless the peer
  // chooses another size.
  virtual HFONT Font() const;
  // Tells screen readers of a change of the control (an EVENT_OBJECT_* event).
  void Notify(DWORD event) const;
  void SetReaderValue(std::wstring value) { reader_name_.SetValue(std::move(value)); }
  // Calls Rested after ms, on the form's loop; again, the wait starts over.
  void HoldFor(UINT ms);

 private:
  void ApplyVisible();
  void ApplyEnabled();
  void MoveFocusOnIfLost(bool had_focus);
  void ApplyReaderName();

  FormWindow* window_;
  Control& control_;
  int id_;
  HWND hwnd_ = nullptr;
  ReaderName reader_name_;
};

// A timer ticking through SetTimer on its form's window.
class TimerPeer final : public ComponentPeer {
 public:
  TimerPeer(FormWindow& window, Timer& timer, UINT_PTR id);
  ~TimerPeer() override;
  TimerPeer(const TimerPeer&) = delete;
  TimerPeer& operator=(const TimerPeer&) = delete;
  void Changed(Property property) override;
  void Detach() { window_ = nullptr; }
  Timer& Target() const { return timer_; }

 private:
  void Arm();
  FormWindow* window_;
  Timer& timer_;
  UINT_PTR id_;
};

class FormWindow {
 public:
  // Creates the window (hidden) and the peers of the form and its components.
  FormWindow(Win32Backend& backend, Form& form, HWND owner);
  // Detaches the peers and destroys the window with its controls.
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // Timers of the controls' own (HoldFor) count from here, above the form's.
  static constexpr UINT_PTR kControlTimerBase = 0x10000;

  HWND Handle() const { return hwnd_; }
  Form& Target() const { return form_; }
  // The DPI the window is laid out for, and a length of the form at it.
  UINT Dpi() const { return dpi_; }
  int Scaled(int value) const;
  Win32Backend& Backend() const { return backend_; }
  const ControlPeer* PeerOf(const Component& component) const;

  // The form's own properties.
  void FormChanged(Property property);
  // Runs an event handler; what escapes it is reported by the application
  // and the loop goes on, since nothing may unwind through the system.
  void Guard(const std::function<void()>& handler) const;

  // Z-order: input controls in tab order (the order the dialog manager
  // walks), then labels and pictures, the later created on top.
  void ArrangeZOrder();
  void UpdateDefaultButton();
  void SetTooltip(HWND tool, const std::string& text, bool show);

  static DWORD StyleFor(BorderStyle border, BorderIcons icons);
  static DWORD ExStyleFor(BorderStyle border);
  static const wchar_t* ClassName() { return L"KstForm"; }
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM w_param, LPARAM l_param);

 private:
  LRESULT Handle(UINT msg, WPARAM w_param, LPARAM l_param);
  ControlPeer* PeerById(int id) const;
  ControlPeer* PeerByHandle(HWND control) const;
  void ApplyFrame();
  void ApplyIcon();
  void ApplyVisible();
  void PlaceOnShow();
  // The monitor's DPI changed: the suggested rectangle, then every control again.
  void ApplyDpi(UINT dpi, const RECT& suggested);
  // What the form announced is said once its handler is over (posted
  // after it): the focus moved off a hidden or disabled control, and the
  // announcement given as the focused control's description.
  void SettleSoon();
  void Settle();
  ControlPeer* PeerHolding(HWND focus) const;

  Win32Backend& backend_;
  Form& form_;
  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  UINT dpi_;
  class FormPeer* form_peer_ = nullptr;
  std::vector<ControlPeer*> controls_;  // in creation order
  std::vector<TimerPeer*> timers_;
  UINT settle_message_;
  bool settle_posted_ = false;
  std::wstring pending_;  // announced, not yet said
};

}  // namespace forms::win32
