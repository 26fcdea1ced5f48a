/*
 * Plays the user's part in the update wizard when the program runs from the command line, and
 * reports on update attempts as one of the engine's listeners. The forms framework calls Act on
 * each turn: it presses Next through the first steps, picks the given port once it appears, and
 * closes the wizard after an attempt when EndAfterAttempt was asked. Started, ProgrammingStarted
 * and Ended set the attempt flags and status_ that Act and MayClose read. Ended writes its lines
 * at once, or holds them in failure_line_ until Answered sees the outcome's box answered.
 */
#include "app/wizard_driver.h"

#include "platform/serial_api.h"
#include "platform/words.h"
#include "update/attempt_report.h"
#include "update/outcome_table.h"
#include "wizard/Tformmj.h"
#include "wizard/outcome_dialogs.h"

// Launching is done only for a given port; status_ starts at kExitQuit for a run that ends with no
// attempt.
WizardDriver::WizardDriver(int port, platform::Clock& clock, platform::SystemServices& system,
                           std::ostream& errors)
    : port_(port),
      clock_(clock),
      system_(system),
      errors_(errors),
      launching_(port != 0),
      status_(kExitQuit) {}

namespace {

// Each pair holds a French and an English text; platform::Fill picks one by language and fills in
// %s.
constexpr platform::WordPair kNoSuchPort = {"COM%s : ce port série n'existe pas",
                                            "COM%s: no such serial port"};
constexpr platform::WordPair kRateNotHad = {
    "La ligne n'a pas pu passer à %s bauds : programmation à %s bauds.",
    "The line could not be switched to %s baud: programming at %s baud."};
constexpr platform::WordPair kVerify = {"Vérification : %s", "Verify: %s"};

}  // namespace

std::int32_t WizardDriver::WordsLanguage(const forms::Form& form) const {
  const auto* wizard = dynamic_cast<const TFormMj*>(&form);
  // Forms other than the wizard get English words.
  return wizard != nullptr ? wizard->Language : platform::kEnglish;
}

bool WizardDriver::Act(forms::Form& form, forms::UserActions& user) {
  auto* wizard = dynamic_cast<TFormMj*>(&form);
  // attempt_ended_ is cleared before closing, so each ended attempt closes the wizard at most
  // once.
  if (wizard != nullptr && end_after_attempt_ && attempt_ended_ && !attempt_underway_ &&
      (wizard->Step == step::kPort || wizard->Step == step::kLaunch ||
       wizard->Step == step::kResult)) {
    attempt_ended_ = false;
    wizard->Close();
    return true;
  }
  // Returning false leaves the form to the user.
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
        // Entries are matched by their COM number, not by their text.
        if (TFormMj::PortNumberOf(entries[i]) != port_) continue;
        // The first call only selects the entry; a later call, finding it selected, clicks Next.
        acted = wizard->ListBoxSelectLangPort.ItemIndex() != i
                    ? user.SelectItem(wizard->ListBoxSelectLangPort, i)
                    : user.Click(wizard->ButtonSuivant);
        break;
      }
      if (acted) break;
      // The port list is read again every second: give the port a moment to appear.
      const std::uint32_t now = clock_.GetTickCount();
      if (!port_wait_start_) port_wait_start_ = now;
      // Returns before the check below, so launching_ stays set and the next call looks again.
      if (now - *port_wait_start_ < kPortWaitMs) return false;
      const std::int32_t language = wizard->Language;
      errors_ << platform::Fill(kNoSuchPort, language, {std::to_string(port_)}) << "\n";
      if (const std::string advice =
              system_.PortAdvice(port_, platform::kErrorFileNotFound, language);
          !advice.empty())
        errors_ << advice << "\n";
      // No such port: the run ends with a start-up error and the system's advice, if any.
      status_ = kExitStartUpError;
      launching_ = false;
      wizard->Close();
      return true;
    }
    case step::kLaunch:
      acted = user.Click(wizard->ButtonSuivant);
      // After the launch click the user takes over, whether or not the click acted.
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
  // Set whatever the answer, so an application error box always marks a start-up error.
  if (request.application_error) status_ = kExitStartUpError;
  // The lines Ended held for this box are written once, after it is answered.
  if (failure_line_.empty()) return;
  errors_ << failure_line_;
  failure_line_.clear();
}

bool WizardDriver::MayClose(forms::Form& /*form*/) {
  // Closing waits while steps are being driven or an attempt is working.
  return !launching_ && !attempt_underway_;
}

void WizardDriver::Started(const AttemptStart& start) {
  attempt_underway_ = true;
  attempt_ended_ = false;
  attempt_port_ = start.port;
  // The language cannot change while an attempt works (steps 7 to 10), and
  // one cut short at the end of the run ends after the wizard has gone.
  attempt_language_ = wizard_ != nullptr ? wizard_->Language : platform::kEnglish;
  status_ = kExitQuit;  // until the attempt ends: quitting now cuts it short
}

void WizardDriver::ProgrammingStarted(const ProgrammingStart& start) {
  // Silent when no rate was asked or the line got the one asked.
  if (start.asked_rate == 0 || start.line_rate == static_cast<std::uint32_t>(start.asked_rate))
    return;
  *notices_ << platform::Fill(kRateNotHad, attempt_language_,
                              {std::to_string(start.asked_rate), std::to_string(start.line_rate)})
            << "\n"
            << std::flush;
}

void WizardDriver::Ended(const AttemptEnd& end) {
  attempt_underway_ = false;
  attempt_ended_ = true;
  // The exit status comes from the outcome table's row for this outcome.
  status_ = RowOf(end.outcome).exit_status;
  const std::int32_t language = attempt_language_;
  std::string after_box;
  if (end.outcome == Outcome::LinkFailure) {
    after_box = FailureLine(end, language) + "\n";
  } else if (end.outcome == Outcome::VerifyFailed && end.mismatch) {
    after_box = platform::Fill(kVerify, language, {MismatchLine(*end.mismatch, language)}) + "\n";
  } else if (end.outcome == Outcome::PowerOnTimeout) {
    // Said before the box, which can only guess at a cable or the power.
    std::string lines;
    // The failing operation is told only when the port was refused.
    if (end.PortRefused()) lines = FailureLine(end, language) + "\n";
    // The engine's advice is the history's, in English: asked again in French.
    const std::string advice = language == platform::kEnglish
                                   ? end.port_advice
                                   : system_.PortAdvice(attempt_port_, end.AdviceError(), language);
    if (!advice.empty()) lines += advice + "\n";
    errors_ << lines << std::flush;
  }
  // Every attempt ends with what the device holds and what to run next.
  after_box += HoldsLine(end, language) + "\n" + NextLine(end, attempt_port_, language) + "\n";
  // An ending no box tells (updated, cut short) is told at once.
  if (DialogOf(end.outcome).dialog == nullptr) {
    errors_ << after_box << std::flush;
  } else {
    // Held until Answered, so these lines follow the box instead of coming before it.
    failure_line_ = after_box;
  }
  // A proof of verification goes to the notices, not to the errors.
  if (const std::string proven = VerifiedLine(end, language); !proven.empty())
    *notices_ << proven << "\n" << std::flush;
}
