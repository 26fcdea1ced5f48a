#pragma once
// The program's driver when it runs from the command line. With a port
// given, it goes through steps 1 to 6 as the user would (Next, the port's
// entry, Next, Connection); it keeps the run going while an update attempt
// works by itself, even once the input has ended; and, as one of the
// update engine's listeners, it keeps the exit status of the last attempt
// (update/outcome_table.h) and tells what the window's boxes cannot: the
// failing operation after a transmission failure's box, what stood in the
// way of a power-on wait, a line rate that could not be had, and, after
// every attempt, what the device now holds and what to run next. It tells
// them in the wizard's language (TFormMj::Language), as it is at the time.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "forms/driver.h"
#include "platform/clock.h"
#include "platform/system_services.h"
#include "platform/words.h"
#include "update/update_listener.h"

class TFormMj;

class WizardDriver final : public forms::Driver, public UpdateListener {
 public:
  // port: the COM number to launch the update on, 0 for none; errors: where
  // failures are told, with the system's advice.
  WizardDriver(int port, platform::Clock& clock, platform::SystemServices& system,
               std::ostream& errors);

  // Where a line rate that could not be had is told (errors until then):
  // the terminal's own output, among its screens.
  void SetNotices(std::ostream& notices) { notices_ = &notices; }
  // --yes, --no: the run ends once an attempt has ended and the wizard is
  // on a screen that waits for the user (the port, the launch, the result),
  // where it would otherwise wait for a key nobody will press.
  void EndAfterAttempt() { end_after_attempt_ = true; }
  // The wizard whose language the words follow, for as long as it lives;
  // null: English.
  void Follow(const TFormMj* wizard) { wizard_ = wizard; }

  bool Act(forms::Form& form, forms::UserActions& user) override;
  void Shown(forms::Form& /*form*/) override {}
  void Answered(const forms::DialogRequest& request, forms::ModalResult answer) override;
  bool MayClose(forms::Form& form) override;
  std::int32_t WordsLanguage(const forms::Form& form) const override;

  void Started(const AttemptStart& start) override;
  void ProgrammingStarted(const ProgrammingStart& start) override;
  void Ended(const AttemptEnd& end) override;

  // The exit status (update/exit_status.h), once the run is over.
  int ExitStatus() const { return status_; }

  // How long the port's entry may take to show up on the port step.
  static constexpr std::uint32_t kPortWaitMs = 3000;

 private:
  int port_;
  platform::Clock& clock_;
  platform::SystemServices& system_;
  std::ostream& errors_;
  std::ostream* notices_ = &errors_;
  const TFormMj* wizard_ = nullptr;
  std::int32_t attempt_port_ = 0;
  std::int32_t attempt_language_ = platform::kEnglish;  // the words' at the attempt's start
  bool launching_;
  bool attempt_underway_ = false;
  bool attempt_ended_ = false;
  bool end_after_attempt_ = false;
  std::optional<std::uint32_t> port_wait_start_;
  std::string failure_line_;  // told once the outcome's box has been answered
  int status_;
};
