#pragma once
// The program's driver and outcome tracker. With a port given, it goes
// through steps 1 to 6 as the user would (Next, the port's entry, Next,
// Connection); it keeps the run going while an update attempt works by
// itself, even once the input has ended; and it follows, as the wizard's
// update observer, how the last attempt ended, for the exit status.

#include <cstdint>
#include <optional>
#include <ostream>

#include "forms/driver.h"
#include "platform/clock.h"
#include "platform/system_services.h"
#include "wizard/update_observer.h"

class WizardDriver final : public forms::Driver, public UpdateObserver {
 public:
  // port: the COM number to launch the update on, 0 for none; errors: where
  // a port that does not show up is reported, with the system's advice.
  WizardDriver(int port, platform::Clock& clock, platform::SystemServices& system,
               std::ostream& errors);

  bool Act(forms::Form& form, forms::UserActions& user) override;
  void Shown(forms::Form& /*form*/) override {}
  void Answered(const forms::DialogRequest& request, forms::ModalResult answer) override;
  bool MayClose(forms::Form& form) override;

  void AttemptStarted(const AttemptStart& start) override;
  void AttemptEnded(const AttemptEnd& end) override;

  // The exit status (app/exit_status.h), once the run is over.
  int ExitStatus() const { return status_; }

  // How long the port's entry may take to show up on the port step.
  static constexpr std::uint32_t kPortWaitMs = 3000;

 private:
  int port_;
  platform::Clock& clock_;
  platform::SystemServices& system_;
  std::ostream& errors_;
  bool launching_;
  bool attempt_underway_ = false;
  std::optional<std::uint32_t> port_wait_start_;
  int status_;
};
