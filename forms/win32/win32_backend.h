#pragma once
// The form library on Win32: every form a top-level window run by the
// system's dialog manager (Tab, Enter for the default button, mnemonics),
// every component a native control, timers with SetTimer, posted messages
// with PostMessage to the form's own window, message boxes with MessageBoxW.
// A program's driver, when given, is called from a thread timer whenever
// the main form's loop is idle, and acts through the native controls.

#include <windows.h>

#include <map>
#include <memory>
#include <optional>

#include "forms/backend.h"
#include "forms/driver.h"
#include "forms/native_backend.h"
#include "forms/win32/font_cache.h"
#include "forms/win32/picture.h"

namespace forms::win32 {

class FormWindow;

class Win32Backend final : public Backend, public UserActions {
 public:
  // How often the driver is offered the main form.
  static constexpr UINT kDriverPeriodMs = 250;
  // How long a box answered without the user stays on the screen first.
  static constexpr UINT kBoxShownMs = 1500;

  // instance: the module holding the icons and pictures; options: the
  // driver, the Yes/No answer and whether anybody is at the window.
  explicit Win32Backend(HINSTANCE instance, const FrontEndOptions& options = {});
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  void AttachForm(Form& form) override;
  void DetachForm(Form& form) override;
  void RunLoop(Application& application) override;
  void RunModal(Form& form) override;
  ModalResult ShowDialog(const DialogRequest& request) override;
  bool Post(Form& form, const Message& message) override;
  int TextWidth(const std::string& text, const FontSpec& font) override;
  int OuterWidth(int client_width, BorderStyle border) override;

  // The user's actions, as the control's notification to its form.
  bool Click(Button& button) override;
  bool SelectItem(ListBox& list, int index) override;

  // The native window of a form or of a control; null for anything without one.
  HWND NativeWindow(const Component& component) const;
  // The DPI a form's window is laid out for; the system's for a form without one.
  UINT LayoutDpi(const Form& form) const;

  HINSTANCE Instance() const { return instance_; }
  FontCache& Fonts() { return fonts_; }
  PictureCache& Pictures() { return pictures_; }
  // The first form's window: the owner of the others and of message boxes.
  HWND MainWindow() const { return main_window_; }

 private:
  // Gets and handles one message; false when the queue reported an error.
  bool PumpOne();
  // The driver's turn: act on the main form, or end an unattended run.
  void Drive();
  static void CALLBACK DriverTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
  // The native control of component when the user could use it; null otherwise.
  HWND UsableControl(const Component& component) const;
  // The DPI the forms' own lengths are converted at: the main window's.
  UINT MainDpi() const;

  HINSTANCE instance_;
  bool com_ready_ = false;
  FontCache fonts_;
  PictureCache pictures_;
  std::map<const Form*, std::unique_ptr<FormWindow>> windows_;
  HWND main_window_ = nullptr;
  FrontEndOptions options_;
  Application* application_ = nullptr;
  int modal_depth_ = 0;  // nested modal loops: forms shown modally and message boxes
  bool driving_ = false;
};

}  // namespace forms::win32
