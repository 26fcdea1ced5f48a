#pragma once
// Why a serial port failed us on Linux, and what the user can do about it,
// as far as the machine tells:
//   - a device we may not read and write: the group that may (one with read
//     and write access, never root) and the command that joins it, or what
//     to do when no such group exists;
//   - a device that is there but taken: the programs that have it open
//     (every /proc/<pid>/fd link to it), with the known fix for ModemManager
//     and brltty; one that opened but never answered: those two only, when
//     they have it open too;
//   - a device that is not there while brltty runs: brltty takes some USB
//     serial adapters for braille displays.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/posix/com_names.h"
#include "platform/words.h"

namespace platform::posix {

struct DiagnosisRoots {
  ComRoots com;
  std::filesystem::path proc_dir = "/proc";
};

// For COM port n: error is the system's code (kErrorFileNotFound,
// kErrorAccessDenied, ...) when it could not be opened, 0 when it opened but
// the device never answered. A line each, without the last line end; empty
// when nothing is known. In language (kFrench, kEnglish: platform/words.h).
std::string DiagnosePort(int n, std::uint32_t error, const DiagnosisRoots& roots,
                         std::int32_t language = kEnglish);

}  // namespace platform::posix
