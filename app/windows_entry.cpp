#include "app/windows_entry.h"

#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <optional>
#include <sstream>
#include <streambuf>

#include "app/run_program.h"
#include "forms/win32/message_box.h"
#include "forms/win32/wide_text.h"
#include "forms/win32/win32_backend.h"
#include "platform/win32/utf8_console.h"

namespace {

// Ctrl-C and Ctrl-Break in the console, counted once a station has asked
// for them (Interruptions): its shift ends in two steps. A console control
// handler runs on a thread of its own and can only leave a note.
std::atomic<int> console_requests{0};

BOOL WINAPI NoteConsoleRequest(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ++console_requests;
  return TRUE;
}

// A stream buffer writing straight to a file, pipe or console handle.
class HandleBuffer final : public std::streambuf {
 public:
  explicit HandleBuffer(HANDLE handle) : handle_(handle) {}

 private:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    DWORD written = 0;
    if (!WriteFile(handle_, text, static_cast<DWORD>(count), &written, nullptr)) return 0;
    return static_cast<std::streamsize>(written);
  }

  HANDLE handle_;
};

// The report's text for a box: the program's words are UTF-8 (French has
// accented letters), a text that is not UTF-8 is taken as Windows-1252.
std::wstring ReportToWide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return forms::win32::Cp1252ToWide(text);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), size);
  return wide;
}

// The output of --info and --history: the standard output the program was
// given (a file or a pipe), else the console of the program that started
// it, else a message box with all of it at the end. closes_itself: the box
// is closed for the user once shown for a moment, as in an unattended run.
class WindowsReport final : public ReportOutput {
 public:
  explicit WindowsReport(bool closes_itself = false) : closes_itself_(closes_itself) {
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetFileType(handle) == FILE_TYPE_UNKNOWN) {
      handle = INVALID_HANDLE_VALUE;
      if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Read access too: the console tells its width only so.
        console_ =
            CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        handle = console_;
        utf8_console_.emplace(std::initializer_list<HANDLE>{console_});
      }
    }
    if (handle != INVALID_HANDLE_VALUE) {
      buffer_.emplace(handle);
      stream_.rdbuf(&*buffer_);
    } else {
      stream_.rdbuf(collected_.rdbuf());
    }
  }
  ~WindowsReport() override {
    if (console_ != INVALID_HANDLE_VALUE) CloseHandle(console_);
  }
  WindowsReport(const WindowsReport&) = delete;
  WindowsReport& operator=(const WindowsReport&) = delete;

  std::ostream& Stream() override { return stream_; }
  bool Live() const override { return false; }
  // The console's window, when the report is written to one; a file, a pipe
  // and the box have no limit.
  std::size_t Width() const override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE handle =
        console_ != INVALID_HANDLE_VALUE ? console_ : GetStdHandle(STD_OUTPUT_HANDLE);
    if (!buffer_ || GetFileType(handle) != FILE_TYPE_CHAR ||
        !GetConsoleScreenBufferInfo(handle, &info))
      return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  }
  // Only a station asks: --info and a batch keep the console's own Ctrl-C.
  int Interruptions() const override {
    if (!watching_.exchange(true)) SetConsoleCtrlHandler(NoteConsoleRequest, TRUE);
    return console_requests.load();
  }
  void Finished(bool error) override {
    stream_.flush();
    if (buffer_) return;
    if (closes_itself_) {
      const forms::DialogRequest request{
          .caption = kApplicationTitle,
          .text = collected_.str(),
          .kind = error ? forms::MsgDlgType::Error : forms::MsgDlgType::Information,
          .buttons = forms::MsgDlgButtons::Ok,
          .button_labels = {}};
      forms::win32::ShowMessageBox(
          nullptr, request,
          forms::win32::AutoAnswer{forms::ModalResult::Ok,
                                   forms::win32::Win32Backend::kBoxShownMs});
      return;
    }
    MessageBoxW(nullptr, ReportToWide(collected_.str()).c_str(),
                forms::win32::Cp1252ToWide(kApplicationTitle).c_str(),
                MB_OK | MB_TASKMODAL | (error ? MB_ICONERROR : MB_ICONINFORMATION));
  }

 private:
  bool closes_itself_;
  mutable std::atomic<bool> watching_{false};  // the ports' threads ask at once
  HANDLE console_ = INVALID_HANDLE_VALUE;
  std::optional<platform::win32::Utf8Console> utf8_console_;  // while the report writes to it
  std::optional<HandleBuffer> buffer_;
  std::ostringstream collected_;
  std::ostream stream_{nullptr};
};

}  // namespace

std::vector<std::string> CommandLineWords() {
  std::vector<std::string> words;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return words;
  for (int i = 0; i < count; ++i) words.push_back(forms::win32::WideToCp1252(arguments[i]));
  LocalFree(arguments);
  return words;
}

EntryPoint WindowsEntryPoint() {
  return EntryPoint{.terminal = false,
                    .show_usage =
                        [](const std::string& text, bool error, bool unattended) {
                          // Nobody may be there: the output given, else the
                          // console, else a box that closes by itself.
                          if (unattended) {
                            WindowsReport report(true);
                            report.Stream() << text;
                            report.Finished(error);
                            return;
                          }
                          MessageBoxW(
                              nullptr, forms::win32::Cp1252ToWide(text).c_str(),
                              forms::win32::Cp1252ToWide(kApplicationTitle).c_str(),
                              MB_OK | MB_TASKMODAL | (error ? MB_ICONERROR : MB_ICONINFORMATION));
                        },
                    .open_report = [] { return std::make_unique<WindowsReport>(); }};
}

std::vector<const char*> ArgumentPointers(const std::vector<std::string>& words) {
  std::vector<const char*> pointers;
  for (const std::string& word : words) pointers.push_back(word.c_str());
  pointers.push_back(nullptr);
  return pointers;
}
