#include "app/outcome_names.h"

#include "app/exit_status.h"
#include "wizard/Tformmj.h"

const char* RefusalName(std::uintptr_t reason, unsigned major, unsigned minor) {
  switch (reason) {
    case REJECT_SERIAL_NUMBER:
      return "serial number out of range";
    case REJECT_NOT_OLDER:
      return major == 3 && minor == 5 ? "already updated" : "a newer version is installed";
    case REJECT_VARIANT:
      return "wrong hardware variant";
    case REJECT_TOO_OLD:
      return "firmware too old to be updated";
    default:
      return "not the right device";
  }
}

int RefusalStatus(std::uintptr_t reason) {
  switch (reason) {
    case REJECT_SERIAL_NUMBER:
      return kExitSerialNumber;
    case REJECT_NOT_OLDER:
      return kExitNotOlder;
    case REJECT_VARIANT:
      return kExitWrongVariant;
    case REJECT_TOO_OLD:
      return kExitTooOld;
    default:
      return kExitWrongDevice;
  }
}
