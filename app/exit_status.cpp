/*
 * Turns how an attempt ended into the process's exit status. Each outcome except Refused has its
 * own status, and a refusal is mapped by its reason.
 */
#include "app/exit_status.h"

int ExitStatusOf(const AttemptEnd& end) {
  switch (end.outcome) {
    case AttemptOutcome::Updated:
      return kExitUpdated;
    case AttemptOutcome::LinkFailure:
      return kExitTransmissionFailure;
    case AttemptOutcome::PowerOnTimeout:
      return kExitPowerOnTimeout;
    case AttemptOutcome::CutShort:
      return kExitQuit;
    case AttemptOutcome::Refused:
      break;
  }
  switch (end.reject_reason) {
    case REJECT_SERIAL_NUMBER:
      return kExitSerialNumber;
    case REJECT_NOT_OLDER:
      return kExitNotOlder;
    case REJECT_VARIANT:
      return kExitWrongVariant;
    case REJECT_TOO_OLD:
      return kExitTooOld;
    // Any reason not listed, REJECT_WRONG_DEVICE among them, ends as a wrong device.
    default:
      return kExitWrongDevice;
  }
}
