#pragma once
// Who follows the wizard's update attempts by code rather than by what the
// dialogs say: the wizard tells its observer (none by default) when an
// attempt starts, the power-on wait, and how it ends, once per attempt.
// The records are passed by const reference so that they can grow (what
// the device told, which operation failed) without touching the callers.

#include <cstdint>
#include <optional>

#include "link/Com_p04.h"

// Why the device check refused the device (wParam of WM_DEVICE_REJECTED).
inline constexpr std::uintptr_t REJECT_WRONG_DEVICE = 0;
inline constexpr std::uintptr_t REJECT_SERIAL_NUMBER = 1;
inline constexpr std::uintptr_t REJECT_NOT_OLDER = 2;
inline constexpr std::uintptr_t REJECT_VARIANT = 3;
inline constexpr std::uintptr_t REJECT_TOO_OLD = 6;

struct AttemptStart {
  std::int32_t port = 0;  // COM number the power-on wait listens on
};

// The device check passed and programming starts.
struct ProgrammingStart {
  std::int32_t asked_rate = 0;  // the line rate asked for (--fast, --baud), 0 for none
  std::uint32_t line_rate = 0;  // the rate the link really runs at: 9600 after a fallback
};

enum class AttemptOutcome {
  Updated,         // the loader heard the end of programming
  Refused,         // the device check refused the device: see reject_reason
  LinkFailure,     // an exchange failed: see link_result
  PowerOnTimeout,  // the device did not answer within the power-on wait
  CutShort,        // the user cancelled or quit, or the program was ended, before an outcome
};

// What the device check read in this attempt; what it did not read is empty.
struct DeviceReading {
  std::optional<std::int32_t> variant;
  std::optional<std::uint32_t> serial_number;
  std::optional<std::uint32_t> version_major;
  std::optional<std::uint32_t> version_minor;
};

struct AttemptEnd {
  AttemptOutcome outcome = AttemptOutcome::CutShort;
  std::uintptr_t reject_reason = REJECT_WRONG_DEVICE;  // Refused: a REJECT_* reason
  // LinkFailure: the link's result code, and what failed ("Image" for a row
  // the update refused); PowerOnTimeout: the last wake-up's, in Connect.
  std::int32_t link_result = 0;
  LinkOperation operation{};
  DeviceReading device{};  // filled in by the wizard
  // The line rate programming ran at, 0 when it did not start; filled in by the wizard.
  std::uint32_t line_rate = 0;
};

class UpdateObserver {
 public:
  virtual ~UpdateObserver() = default;
  virtual void AttemptStarted(const AttemptStart& start) = 0;
  // Between the two, when the attempt gets as far as programming.
  virtual void ProgrammingStarted(const ProgrammingStart& /*start*/) {}
  virtual void AttemptEnded(const AttemptEnd& end) = 0;
};
