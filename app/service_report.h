#pragma once
// What the service tools add to the wizard's run, standing in front of the
// program's driver (which it forwards everything to): each update attempt
// appended to the update history, and after the box that reports a
// transmission failure, one line naming the failing operation and the code.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/wizard_driver.h"
#include "forms/driver.h"
#include "platform/clock.h"
#include "platform/system_services.h"
#include "wizard/update_observer.h"

class ServiceReport final : public forms::Driver, public UpdateObserver {
 public:
  // errors: where the failure line and a history that cannot be written are
  // reported; now: the wall clock, for the history's date and time.
  ServiceReport(
      WizardDriver& driver, platform::Clock& clock, platform::SystemServices& system,
      std::ostream& errors, std::function<std::time_t()> now = [] { return std::time(nullptr); });

  bool Act(forms::Form& form, forms::UserActions& user) override { return driver_.Act(form, user); }
  void Shown(forms::Form& form) override { driver_.Shown(form); }
  void Answered(const forms::DialogRequest& request, forms::ModalResult answer) override;
  bool MayClose(forms::Form& form) override { return driver_.MayClose(form); }

  // Where a line rate that could not be had is told (errors until then):
  // the terminal's own output, among its screens.
  void SetNotices(std::ostream& notices) { notices_ = &notices; }

  void AttemptStarted(const AttemptStart& start) override;
  void ProgrammingStarted(const ProgrammingStart& start) override;
  void AttemptEnded(const AttemptEnd& end) override;

 private:
  void Record(const AttemptEnd& end);

  WizardDriver& driver_;
  platform::Clock& clock_;
  platform::SystemServices& system_;
  std::ostream& errors_;
  std::ostream* notices_ = &errors_;
  std::function<std::time_t()> now_;
  AttemptStart start_;
  std::time_t started_at_ = 0;
  std::uint32_t started_tick_ = 0;
  std::string failure_line_;  // printed once the failure's box has been answered
  bool history_warned_ = false;
};
