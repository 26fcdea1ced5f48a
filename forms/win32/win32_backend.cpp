#include "forms/win32/win32_backend.h"

#include <commctrl.h>
#include <objbase.h>

#include <vector>

#include "forms/application.h"
#include "forms/native_backend.h"
#include "forms/win32/display_scale.h"
#include "forms/win32/form_window.h"
#include "forms/win32/message_box.h"

namespace forms {

std::unique_ptr<Backend> CreateNativeBackend(platform::Clock& /*clock*/,
                                             const FrontEndOptions& options) {
  // The system's own timers drive the forms; the clock serves only backends without them.
  return std::make_unique<win32::Win32Backend>(GetModuleHandleW(nullptr), options);
}

}  // namespace forms

namespace forms::win32 {

namespace {

// The backend whose driver the thread timer serves (a timer procedure has no data of its own).
thread_local Win32Backend* driven_backend = nullptr;

}  // namespace

Win32Backend::Win32Backend(HINSTANCE instance, const FrontEndOptions& options)
    : instance_(instance), pictures_(instance), options_(options) {
  DeclareDpiAware();
  // The picture loader decodes JPEG through COM, and the shell opens URLs through it.
  com_ready_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                     ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW form_class{};
  form_class.cbSize = sizeof form_class;
  form_class.lpfnWndProc = FormWindow::Procedure;
  form_class.cbWndExtra = DLGWINDOWEXTRA;  // the dialog procedure keeps its state there
  form_class.hInstance = instance_;
  form_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  form_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  form_class.lpszClassName = FormWindow::ClassName();
  RegisterClassExW(&form_class);
}

Win32Backend::~Win32Backend() {
  windows_.clear();
  UnregisterClassW(FormWindow::ClassName(), instance_);
  if (com_ready_) CoUninitialize();
}

void Win32Backend::AttachForm(Form& form) {
  // Later forms belong to the first: they stay above it and out of the taskbar.
  auto window = std::make_unique<FormWindow>(*this, form, main_window_);
  if (main_window_ == nullptr) main_window_ = window->Handle();
  windows_[&form] = std::move(window);
}

void Win32Backend::DetachForm(Form& form) {
  const auto found = windows_.find(&form);
  if (found == windows_.end()) return;
  if (found->second->Handle() == main_window_) main_window_ = nullptr;
  windows_.erase(found);
}

bool Win32Backend::PumpOne() {
  MSG msg;
  if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));  // for outer loops
    return false;
  }
  // Keys for a form go through the dialog manager: Tab, Enter, mnemonics.
  HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  for (const auto& [form, window] : windows_) {
    if (window->Handle() == root) {
      if (IsDialogMessageW(root, &msg)) return true;
      break;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

void Win32Backend::RunLoop(Application& application) {
  application_ = &application;
  UINT_PTR driver_timer = 0;
  if (options_.driver != nullptr) {
    driven_backend = this;
    driver_timer = SetTimer(nullptr, 0, kDriverPeriodMs, DriverTimer);
  }
  while (!application.Terminated() && PumpOne()) {
  }
  if (driver_timer != 0) KillTimer(nullptr, driver_timer);
  driven_backend = nullptr;
  application_ = nullptr;
}

void CALLBACK Win32Backend::DriverTimer(HWND /*hwnd*/, UINT /*message*/, UINT_PTR /*id*/,
                                        DWORD /*time*/) {
  if (driven_backend != nullptr) driven_backend->Drive();
}

void Win32Backend::Drive() {
  // WM_TIMER comes only once the queue is empty: the form waits for the user.
  // Not while a modal loop runs, nor from inside the driver's own action.
  if (application_ == nullptr || application_->Terminated() || modal_depth_ > 0 || driving_) return;
  Form* form = application_->MainForm();
  if (form == nullptr) return;
  driving_ = true;
  if (!options_.driver->Act(*form, *this) && options_.unattended &&
      options_.driver->MayClose(*form)) {
    form->Close();
  }
  driving_ = false;
}

HWND Win32Backend::UsableControl(const Component& component) const {
  HWND hwnd = NativeWindow(component);
  if (hwnd == nullptr || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return nullptr;
  return hwnd;
}

bool Win32Backend::Click(Button& button) {
  HWND hwnd = UsableControl(button);
  if (hwnd == nullptr) return false;
  // The notification a click sends, whether or not the window is active.
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
               reinterpret_cast<LPARAM>(hwnd));
  return true;
}

bool Win32Backend::SelectItem(ListBox& list, int index) {
  HWND hwnd = UsableControl(list);
  if (hwnd == nullptr || index < 0 || index >= list.Items().Count()) return false;
  SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(hwnd));
  return true;
}

void Win32Backend::RunModal(Form& form) {
  const auto found = windows_.find(&form);
  if (found == windows_.end()) return;
  HWND modal = found->second->Handle();
  // The other forms take no input meanwhile.
  std::vector<HWND> disabled;
  for (const auto& [other, window] : windows_) {
    if (window->Handle() != modal && IsWindowEnabled(window->Handle())) {
      EnableWindow(window->Handle(), FALSE);
      disabled.push_back(window->Handle());
    }
  }
  ++modal_depth_;
  while (form.GetModalResult() == ModalResult::None && form.Visible() && !form.App().Terminated() &&
         PumpOne()) {
  }
  --modal_depth_;
  // Enabled again before the box hides, so the owner becomes active again.
  for (HWND hwnd : disabled) EnableWindow(hwnd, TRUE);
}

ModalResult Win32Backend::ShowDialog(const DialogRequest& request) {
  HWND owner = GetActiveWindow();
  if (owner == nullptr && main_window_ != nullptr && IsWindowVisible(main_window_)) {
    owner = main_window_;
  }
  // Answered as the command line says, or closed when nobody is there to,
  // once the box has been seen for a moment.
  std::optional<ModalResult> answer;
  if (request.buttons == MsgDlgButtons::YesNo) answer = options_.yes_no_answer;
  if (request.buttons == MsgDlgButtons::Ok && options_.unattended) answer = ModalResult::Ok;
  ++modal_depth_;
  const ModalResult result = ShowMessageBox(
      owner, request, answer ? std::optional(AutoAnswer{*answer, kBoxShownMs}) : std::nullopt);
  --modal_depth_;
  if (options_.driver != nullptr) options_.driver->Answered(request, result);
  return result;
}

bool Win32Backend::Post(Form& form, const Message& message) {
  const auto found = windows_.find(&form);
  if (found == windows_.end()) return false;
  return PostMessageW(found->second->Handle(), message.Msg, message.WParam, message.LParam) != 0;
}

UINT Win32Backend::MainDpi() const {
  for (const auto& [form, window] : windows_) {
    if (window->Handle() == main_window_) return window->Dpi();
  }
  return SystemDpi();
}

// Lengths go back to the form at 96 DPI, rounded up, so that a layout made
// with them leaves room for the text as it is drawn at the display's scale.
int Win32Backend::TextWidth(const std::string& text, const FontSpec& font) {
  const UINT dpi = MainDpi();
  const auto width = static_cast<UINT>(fonts_.Measure(text, font, dpi).cx);
  return static_cast<int>((width * kDesignDpi + dpi - 1) / dpi);
}

int Win32Backend::OuterWidth(int client_width, BorderStyle border) {
  const UINT dpi = MainDpi();
  const RECT frame =
      FrameAround(RECT{0, 0, Scale(client_width, dpi), 0},
                  FormWindow::StyleFor(border, BorderIcons{}), FormWindow::ExStyleFor(border), dpi);
  return MulDiv(frame.right - frame.left, kDesignDpi, static_cast<int>(dpi));
}

UINT Win32Backend::LayoutDpi(const Form& form) const {
  const auto found = windows_.find(&form);
  return found != windows_.end() ? found->second->Dpi() : SystemDpi();
}

HWND Win32Backend::NativeWindow(const Component& component) const {
  if (const auto* form = dynamic_cast<const Form*>(&component)) {
    const auto found = windows_.find(form);
    return found != windows_.end() ? found->second->Handle() : nullptr;
  }
  if (component.Owner() == nullptr) return nullptr;
  const auto found = windows_.find(component.Owner());
  if (found == windows_.end()) return nullptr;
  const ControlPeer* peer = found->second->PeerOf(component);
  return peer != nullptr ? peer->Handle() : nullptr;
}

}  // namespace forms::win32
