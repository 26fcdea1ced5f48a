#include <unistd.h>

#include <iostream>

#include "app/program_entry.h"
#include "forms/terminal/interrupt.h"

namespace {

// Standard output, as it goes; Ctrl-C, SIGTERM, SIGHUP and a closed output
// are noted, so --info can end the session with the loader in order.
class StandardOutput final : public ReportOutput {
 public:
  std::ostream& Stream() override { return std::cout; }
  bool Live() const override { return isatty(STDOUT_FILENO) != 0; }
  void Finished(bool /*error*/) override { std::cout.flush(); }
  bool Interrupted() const override { return forms::Interrupted(); }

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
