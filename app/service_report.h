#pragma once
// What the service tools add to the wizard's run, standing in front of the
// program's driver (which it forwards everything to): each update attempt
// appended to the update history; after the box that reports a
// transmission failure, one line naming the failing operation and the code;
// and when the power-on wait ends, before its box, what stood in the way (a
// port that could not be opened, a program holding it) as the system tells.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/wizard_driver.h"
#include "forms/driver.h"
#include "link/Com_p04.h"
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

  // What the history records besides the attempts: whether the wizard runs
  // with --reinstall, and the link whose line rate the attempt ended at.
  void SetReinstall(bool reinstall) { reinstall_ = reinstall; }
  void FollowLink(const CP04& link) { link_ = &link; }
  // --no-history: nothing is recorded.
  void SetRecording(bool recording) { recording_ = recording; }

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
  std::string port_advice_;   // the system's, for the history, after a power-on time-out
  bool history_warned_ = false;
  bool reinstall_ = false;
  bool recording_ = true;
  const CP04* link_ = nullptr;
};
