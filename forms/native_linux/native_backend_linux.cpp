// The Linux front end: a window where a display is available, the terminal
// otherwise or when the command line asks for it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "forms/native_backend.h"
#include "forms/native_linux/display_backend.h"
#include "forms/terminal/interrupt.h"
#include "forms/terminal/live_output.h"
#include "forms/terminal/raw_mode.h"
#include "forms/terminal/terminal_backend.h"

namespace forms {
namespace {

// An empty value counts as unset, so only a non-empty DISPLAY or WAYLAND_DISPLAY makes a display
// available.
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The terminal's column count less two, so 100 columns give 98. When stdout is not a terminal, or
// the terminal has two columns or fewer, the width is 78.
int OutputWidth() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 2) return size.ws_col - 2;
  return 78;
}

// The terminal backend with what it runs on: the signal watch and the
// terminal's raw mode (put back when this goes).
class TerminalFrontEnd final : public Backend {
 public:
  // Members are built in declaration order. The signal watch is installed first, then raw mode,
  // whose Active() decides whether input is read key by key or as lines. The wait comes next, and
  // the terminal backend, which refers to wait_, is built last.
  TerminalFrontEnd(platform::Clock& clock, const FrontEndOptions& options)
      : raw_mode_(STDIN_FILENO),
        terminal_(clock, std::cout,
                  TerminalOptions{.input_fd = STDIN_FILENO,
                                  .key_input = raw_mode_.Active(),
                                  .live_output = LiveOutput(STDOUT_FILENO, options.plain),
                                  .width = OutputWidth(),
                                  .yes_no_answer = options.yes_no_answer},
                  wait_, options.driver) {}

  void AttachForm(Form& form) override { terminal_.AttachForm(form); }
  void DetachForm(Form& form) override { terminal_.DetachForm(form); }
  void RunLoop(Application& application) override { terminal_.RunLoop(application); }
  void RunModal(Form& form) override { terminal_.RunModal(form); }
  ModalResult ShowDialog(const DialogRequest& request) override {
    return terminal_.ShowDialog(request);
  }
  bool Post(Form& form, const Message& message) override { return terminal_.Post(form, message); }
  std::ostream* TextOutput() override { return terminal_.TextOutput(); }
  int TextWidth(const std::string& text, const FontSpec& font) override {
    return terminal_.TextWidth(text, font);
  }
  int OuterWidth(int client_width, BorderStyle border) override {
    return terminal_.OuterWidth(client_width, border);
  }

 private:
  // Destroyed last, in reverse order of declaration, so the terminal's raw mode is put back while
  // the signal handlers are still installed.
  InterruptWatch interrupt_watch_;
  RawMode raw_mode_;
  PollWait wait_;
  TerminalBackend terminal_;
};

}  // namespace

std::unique_ptr<Backend> CreateNativeBackend(platform::Clock& clock,
                                             const FrontEndOptions& options) {
  // When the display backend cannot be created, the terminal is used as well.
  if (!options.terminal && DisplayAvailable()) {
    if (auto display = CreateDisplayBackend(clock)) return display;
  }
  return std::make_unique<TerminalFrontEnd>(clock, options);
}

}  // namespace forms
