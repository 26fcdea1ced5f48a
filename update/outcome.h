#pragma once
// How an update attempt ends, and what it read of the device on the way.
// The exit status, the history, the terminal's and a batch's words
// (update/outcome_table.h) and the wizard's dialogs all start from one
// Outcome.

#include <cstdint>
#include <optional>
#include <string>

#include "link/Com_p04.h"

enum class Outcome {
  Updated,         // every row, the version stamp and the end of programming sent
  WrongDevice,     // the loader is not the expected one
  SerialNumber,    // serial number out of range
  AlreadyUpdated,  // the device has the version this update installs
  NewerInstalled,  // the device has a later version
  WrongVariant,    // a hardware variant no image fits
  TooOld,          // firmware too old to be updated
  PowerOnTimeout,  // no answer within the power-on wait, or a port that would not open
  LinkFailure,     // an exchange failed, or the image asked for what may not be written
  CutShort,        // the user cancelled or quit, or the program was ended, before an outcome
  Accepted,      // the device check let the device through, and nothing was to be written (--info)
  VerifyFailed,  // --verify: the device holds another value than the image or the stamp wrote
};

// --verify: the first data byte the device holds otherwise than written.
struct VerifyMismatch {
  std::int32_t address = 0;
  std::int32_t expected = 0;
  std::int32_t read = 0;
};

// The version the device holds once the attempt is over, as far as it is known.
struct VersionAfter {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  bool read = false;  // read back from the device (--verify), not only written
};

// How far the version stamp went: the device holds the new version only
// once the stamp is written, so a failure after it began is told apart.
enum class StampState {
  NotSent,       // nothing of the stamp was sent
  Partial,       // sent, not acknowledged whole, or read back otherwise than written
  Acknowledged,  // both bytes written and acknowledged
  ReadBack,      // acknowledged and read back as written (--verify)
};

// What the device check read in this attempt; what it did not read is empty.
struct DeviceReading {
  std::optional<std::string> identity;  // the loader's, also one that is not the expected one
  std::optional<std::int32_t> variant;
  std::optional<std::uint32_t> serial_number;
  std::optional<std::uint32_t> version_major;
  std::optional<std::uint32_t> version_minor;
};

struct AttemptEnd {
  Outcome outcome = Outcome::CutShort;
  // LinkFailure: the link's result code, and what failed ("Image" for a row
  // the update refused); PowerOnTimeout: the last wake-up's, in Connect.
  std::int32_t link_result = 0;
  LinkOperation operation{};
  DeviceReading device{};
  // The line rate programming ran at, 0 when it did not start.
  std::uint32_t line_rate = 0;
  // The port's line rate as the attempt ended, 0 when the port was closed.
  std::uint32_t port_rate = 0;
  // The loader's state as the attempt ended: in programming, the device
  // holds neither its old firmware nor the new.
  std::int32_t loader_state = kLoaderIdle;
  // PowerOnTimeout: what the system tells of what stood in the way (a port
  // that would not open, a program holding it), one line or several.
  std::string port_advice{};
  // VerifyFailed: where the device differs from what was written.
  std::optional<VerifyMismatch> mismatch{};
  // The version stamped, from its acknowledgement on (also when the end of
  // programming then failed); with --verify, as read back.
  std::optional<VersionAfter> version_after{};
  // --verify: the data bytes read back and found as written.
  std::int32_t data_bytes_verified = 0;
  // The stamp's state as the attempt ended, and the program words of the
  // image acknowledged so far out of all of them (0 of 0 before programming).
  StampState stamp = StampState::NotSent;
  std::int32_t words_written = 0;
  std::int32_t words_total = 0;

  // A power-on wait that ended on a port that would not open, rather than
  // on a device that never answered.
  bool PortRefused() const {
    return outcome == Outcome::PowerOnTimeout && link_result != kLinkOk &&
           link_result != kLinkNoReply;
  }
  // The error the system is asked for advice on (SystemServices::PortAdvice):
  // the port's when it would not open, 0 when it opened.
  std::uint32_t AdviceError() const {
    return PortRefused() ? static_cast<std::uint32_t>(link_result) : 0u;
  }
};

// The attempt's record for its first line: where it listens.
struct AttemptStart {
  std::int32_t port = 0;  // COM number the power-on wait listens on
};

// The device check passed and programming starts.
struct ProgrammingStart {
  std::int32_t asked_rate = 0;  // the line rate asked for (--fast, --baud), 0 for none
  std::uint32_t line_rate = 0;  // the rate the link really runs at: 9600 after a fallback
};
