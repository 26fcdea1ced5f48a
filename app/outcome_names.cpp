/*
 * Gives each refusal reason a phrase; an unknown reason reads as not the right device.
 */
#include "app/outcome_names.h"

#include "wizard/update_observer.h"

const char* RefusalName(std::uintptr_t reason, unsigned major, unsigned minor) {
  switch (reason) {
    case REJECT_SERIAL_NUMBER:
      return "serial number out of range";
    case REJECT_NOT_OLDER:
      // Only version 3.5 counts as already updated; any other version is called newer.
      return major == 3 && minor == 5 ? "already updated" : "a newer version is installed";
    case REJECT_VARIANT:
      return "wrong hardware variant";
    case REJECT_TOO_OLD:
      return "firmware too old to be updated";
    default:
      return "not the right device";
  }
}
