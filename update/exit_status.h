#pragma once
// The program's exit status: how the last update attempt of the run ended
// (update/outcome_table.h gives each outcome its status). An attempt starts
// with the power-on wait; a run without one, or whose attempt was cut
// short, ends as quit by the user.

inline constexpr int kExitUpdated = 0;
inline constexpr int kExitQuit = 1;
inline constexpr int kExitStartUpError = 2;  // bad command line, or the program's error box
inline constexpr int kExitTransmissionFailure = 3;
inline constexpr int kExitPowerOnTimeout = 4;
inline constexpr int kExitVerifyFailed = 5;  // --verify: the device holds other data than written
// Several ports, the station: every unit done, but receipts not yet in the history.
inline constexpr int kExitNotRecorded = 6;
inline constexpr int kExitWrongDevice = 10;
inline constexpr int kExitSerialNumber = 11;
inline constexpr int kExitNotOlder = 12;  // already updated, or a newer version installed
inline constexpr int kExitWrongVariant = 13;
inline constexpr int kExitTooOld = 14;
// --help, --version, --list-ports: what was asked for was shown.
inline constexpr int kExitShown = 0;
