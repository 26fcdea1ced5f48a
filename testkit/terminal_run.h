#pragma once
// The whole program on the terminal backend, in virtual time, against a
// simulated device on COM4 posing as the maker's adapter. The script is
// what the user types, written ahead into a pipe; what the terminal prints
// is kept in Output().

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "app/run_program.h"
#include "app/wizard_driver.h"
#include "forms/terminal/terminal_backend.h"
#include "service/history_recorder.h"
#include "testkit/simulated_machine.h"
#include "wizard/Tformmj.h"

namespace kst_test {

// Input is always ready here (the script is written ahead and the pipe
// closed), so waiting only ever lets virtual time pass up to the next tick.
class VirtualWait final : public forms::InputWait {
 public:
  explicit VirtualWait(platform::VirtualClock& clock) : clock_(clock) {}
  bool Wait(int fd, std::optional<std::uint32_t> timeout_ms) override {
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    if (fd >= 0 && poll(&ready, 1, 0) > 0) return true;
    if (timeout_ms) clock_.Advance(*timeout_ms);
    return false;
  }

 private:
  platform::VirtualClock& clock_;
};

struct TerminalRun : SimulatedMachine {
  VirtualWait wait{clock};
  forms::TerminalOptions options;
  UpdateOptions update;        // what the command line asks of the update
  std::int32_t language = -1;  // --lang
  std::ostringstream out;
  std::ostringstream errors;
  bool history = false;          // the history recorded, as the program has it
  bool recording = true;         // false: --no-history
  bool answer_given = false;     // --yes, --no: options.yes_no_answer says which
  bool keep_input_open = false;  // a terminal nobody types on: the input never ends

  TerminalRun() { ListAdapter(); }

  sim::LoaderDevice& AddDevice(sim::DeviceConfig config = {}) {
    return serial.AddDevice(kAdapterCom, config);
  }

  // Runs the program to its end with script as its input; returns the exit status.
  int Run(const std::string& script) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const bool written =
        write(fds[1], script.data(), script.size()) == static_cast<ssize_t>(script.size());
    if (!keep_input_open) close(fds[1]);
    options.input_fd = fds[0];
    WizardDriver driver(update.port, clock, system, errors);
    if (answer_given) driver.EndAfterAttempt();
    HistoryRecorder recorder(clock, system, errors, update.reinstall,
                             [] { return std::time_t{1796997909}; });
    recorder.SetRecording(recording);
    forms::TerminalBackend backend(clock, out, options, wait, &driver);
    if (std::ostream* text_output = backend.TextOutput()) driver.SetNotices(*text_output);
    if (history) {
      RunProgram(backend, services, update, language, {&driver, &recorder}, nullptr, &driver);
    } else {
      RunProgram(backend, services, update, language, {&driver}, nullptr, &driver);
    }
    close(fds[0]);
    if (keep_input_open) close(fds[1]);
    return written ? driver.ExitStatus() : -1;
  }

  std::string Output() const { return out.str(); }
};

// How many times text occurs in output.
inline int Count(const std::string& output, const std::string& text) {
  int count = 0;
  for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace kst_test
