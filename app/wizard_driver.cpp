#include "app/wizard_driver.h"

#include "platform/serial_api.h"
#include "update/attempt_report.h"
#include "update/outcome_table.h"
#include "wizard/Tformmj.h"

WizardDriver::WizardDriver(int port, platform::Clock& clock, platform::SystemServices& system,
                           std::ostream& errors)
    : port_(port),
      clock_(clock),
      system_(system),
      errors_(errors),
      launching_(port != 0),
      status_(kExitQuit) {}

bool WizardDriver::Act(forms::Form& form, forms::UserActions& user) {
  auto* wizard = dynamic_cast<TFormMj*>(&form);
  if (!launching_ || wizard == nullptr) return false;
  bool acted = false;
  switch (wizard->Step) {
    case step::kLanguage:
    case step::kWelcome:
    case step::kPreparation:
    case step::kPcConnection:
      acted = user.Click(wizard->ButtonSuivant);
      break;
    case step::kPort: {
      const forms::StringList& entries = wizard->ListBoxSelectLangPort.Items();
      for (int i = 0; i < entries.Count(); ++i) {
        if (TFormMj::PortNumberOf(entries[i]) != port_) continue;
        acted = wizard->ListBoxSelectLangPort.ItemIndex() != i
                    ? user.SelectItem(wizard->ListBoxSelectLangPort, i)
                    : user.Click(wizard->ButtonSuivant);
        break;
      }
      if (acted) break;
      // The port list is read again every second: give the port a moment to appear.
      const std::uint32_t now = clock_.GetTickCount();
      if (!port_wait_start_) port_wait_start_ = now;
      if (now - *port_wait_start_ < kPortWaitMs) return false;
      errors_ << "COM" << port_ << ": no such serial port\n";
      if (const std::string advice = system_.PortAdvice(port_, platform::kErrorFileNotFound);
          !advice.empty())
        errors_ << advice << "\n";
      status_ = kExitStartUpError;
      launching_ = false;
      wizard->Close();
      return true;
    }
    case step::kLaunch:
      acted = user.Click(wizard->ButtonSuivant);
      launching_ = false;
      break;
    default:
      break;
  }
  // A step it cannot go through is left to the user.
  if (!acted) launching_ = false;
  return acted;
}

void WizardDriver::Answered(const forms::DialogRequest& request, forms::ModalResult /*answer*/) {
  if (request.application_error) status_ = kExitStartUpError;
  if (failure_line_.empty()) return;
  errors_ << failure_line_;
  failure_line_.clear();
}

bool WizardDriver::MayClose(forms::Form& /*form*/) {
  return !launching_ && !attempt_underway_;
}

void WizardDriver::Started(const AttemptStart& /*start*/) {
  attempt_underway_ = true;
  status_ = kExitQuit;  // until the attempt ends: quitting now cuts it short
}

void WizardDriver::ProgrammingStarted(const ProgrammingStart& start) {
  if (start.asked_rate == 0 || start.line_rate == static_cast<std::uint32_t>(start.asked_rate))
    return;
  *notices_ << "The line could not be switched to " << start.asked_rate << " baud: programming at "
            << start.line_rate << " baud.\n"
            << std::flush;
}

void WizardDriver::Ended(const AttemptEnd& end) {
  attempt_underway_ = false;
  status_ = RowOf(end.outcome).exit_status;
  if (end.outcome == Outcome::LinkFailure) {
    failure_line_ = FailureLine(end) + "\n";
  } else if (end.outcome == Outcome::VerifyFailed && end.mismatch) {
    failure_line_ = "Verify: " + MismatchLine(*end.mismatch) + "\n";
  } else if (end.outcome == Outcome::PowerOnTimeout) {
    // Said before the box, which can only guess at a cable or the power.
    std::string lines;
    if (end.PortRefused()) lines = FailureLine(end) + "\n";
    if (!end.port_advice.empty()) lines += end.port_advice + "\n";
    errors_ << lines << std::flush;
  }
  if (LeftPartialImage(end)) errors_ << PartialImageLine(end) << "\n";
}
