// Each update attempt told to the update observers: its start when the
// power-on wait begins, and one ending, with what the engine read and what
// the system says of a port that stood in the way.
#include "wizard/Tformmj.h"

void TFormMj::BeginAttempt() {
  attempt_underway_ = true;
  engine_.BeginAttempt();
  for (UpdateObserver* observer : observers_)
    observer->AttemptStarted(AttemptStart{.port = SelectedPort});
}

void TFormMj::EndAttempt(const AttemptEnd& end) {
  // One outcome per attempt: a message still queued behind the first is no second ending.
  if (!attempt_underway_) return;
  attempt_underway_ = false;
  if (observers_.empty()) return;
  // The engine's own record of the ending, with the operation that failed,
  // when it is the one the message tells of.
  const std::optional<AttemptEnd>& ending = engine_.Ending();
  AttemptEnd told = engine_.Record(
      ending && ending->outcome == end.outcome &&
              (end.outcome != Outcome::LinkFailure || ending->link_result == end.link_result)
          ? *ending
          : end);
  if (told.outcome == Outcome::PowerOnTimeout) {
    // A port that opened may still be read by another program: the system is asked then too.
    const auto error = told.PortRefused() ? static_cast<std::uint32_t>(told.link_result) : 0u;
    told.port_advice = system_.PortAdvice(SelectedPort, error);
  }
  for (UpdateObserver* observer : observers_) observer->AttemptEnded(told);
}
