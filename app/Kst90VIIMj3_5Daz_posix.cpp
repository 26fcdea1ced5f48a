/*
 * Runs the program on POSIX from a terminal. main hands ProgramEntry an EntryPoint that prints
 * usage to standard error or standard output and opens a StandardOutput for reports. That report
 * sink reads its terminal size and live state from the descriptors of standard output and error.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

#include "app/program_entry.h"
#include "forms/terminal/interrupt.h"
#include "forms/terminal/live_output.h"

namespace {

// Standard output, as it goes; Ctrl-C, SIGTERM, SIGHUP and a closed output
// are noted, so --info can end the session with the loader in order.
class StandardOutput final : public ReportOutput {
 public:
  std::ostream& Stream() override { return std::cout; }
  bool Live() const override { return forms::LiveOutput(STDOUT_FILENO, false); }
  // Gives 0 when standard output is no terminal or its size cannot be read, such as when it is
  // piped to a file.
  std::size_t Width() const override {
    winsize size{};
    if (::isatty(STDOUT_FILENO) == 0 || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
  }
  void Finished(bool /*error*/) override { std::cout.flush(); }
  bool Interrupted() const override { return forms::Interrupted(); }
  int Interruptions() const override { return forms::Interruptions(); }
  bool ErrorsLive() const override { return forms::LiveOutput(STDERR_FILENO, false); }
  // Asks standard output first, then standard error, so a piped output still gets the width of a
  // terminal on standard error; without either, 80.
  std::size_t Columns() const override {
    winsize size{};
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    }
    return 80;
  }

 private:
  forms::InterruptWatch watch_;
};

}  // namespace

int main(int argc, char** argv) {
  const EntryPoint entry{
      .terminal = true,
      .show_usage = [](const std::string& text, bool error,
                       bool /*unattended*/) { (error ? std::cerr : std::cout) << text; },
      .open_report = [] { return std::make_unique<StandardOutput>(); }};
  return ProgramEntry(argc, argv, entry);
}
