#pragma once
// Who follows the wizard's update attempts by code rather than by what the
// dialogs say: the wizard tells its observer (none by default) when an
// attempt starts, the power-on wait, and how it ends, once per attempt.
// The records are passed by const reference so that they can grow (what
// the device told, which operation failed) without touching the callers.

#include <cstdint>

// Why the device check refused the device (wParam of WM_DEVICE_REJECTED).
inline constexpr std::uintptr_t REJECT_WRONG_DEVICE = 0;
inline constexpr std::uintptr_t REJECT_SERIAL_NUMBER = 1;
inline constexpr std::uintptr_t REJECT_NOT_OLDER = 2;
inline constexpr std::uintptr_t REJECT_VARIANT = 3;
inline constexpr std::uintptr_t REJECT_TOO_OLD = 6;

struct AttemptStart {
  std::int32_t port = 0;  // COM number the power-on wait listens on
};

enum class AttemptOutcome {
  Updated,         // the loader heard the end of programming
  Refused,         // the device check refused the device: see reject_reason
  LinkFailure,     // an exchange failed: see link_result
  PowerOnTimeout,  // the device did not answer within the power-on wait
  CutShort,        // the user cancelled or quit, or the program was ended, before an outcome
};

struct AttemptEnd {
  AttemptOutcome outcome = AttemptOutcome::CutShort;
  std::uintptr_t reject_reason = REJECT_WRONG_DEVICE;  // Refused: a REJECT_* reason
  std::int32_t link_result = 0;                        // LinkFailure: the link's result code
};

class UpdateObserver {
 public:
  virtual ~UpdateObserver() = default;
  virtual void AttemptStarted(const AttemptStart& start) = 0;
  virtual void AttemptEnded(const AttemptEnd& end) = 0;
};
