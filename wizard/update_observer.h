#pragma once
// Who follows the wizard's update attempts by code rather than by what the
// dialogs say: the wizard tells its observer (none by default) when an
// attempt starts, when programming starts, and how it ends, once per attempt.
// The records are passed by const reference so that they can grow without
// touching the callers.

#include "update/outcome.h"

class UpdateObserver {
 public:
  virtual ~UpdateObserver() = default;
  virtual void AttemptStarted(const AttemptStart& start) = 0;
  // Between the two, when the attempt gets as far as programming.
  virtual void ProgrammingStarted(const ProgrammingStart& /*start*/) {}
  virtual void AttemptEnded(const AttemptEnd& end) = 0;
};
