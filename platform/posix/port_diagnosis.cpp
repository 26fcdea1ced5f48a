#include "platform/posix/port_diagnosis.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/printable_text.h"
#include "platform/serial_api.h"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

struct Process {
  int pid = 0;
  std::string name;  // as /proc/<pid>/comm gives it
};

std::optional<int> ProcessId(const std::string& name) {
  if (name.empty() || name.size() > 9 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(name);
}

std::string ProcessName(const fs::path& process_dir) {
  std::ifstream comm(process_dir / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Every other process of the machine's.
std::vector<Process> Processes(const fs::path& proc_dir) {
  std::vector<Process> processes;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(proc_dir, error)) {
    const auto pid = ProcessId(entry.path().filename().string());
    if (pid && *pid != ::getpid()) processes.push_back({*pid, ProcessName(entry.path())});
  }
  std::sort(processes.begin(), processes.end(),
            [](const Process& a, const Process& b) { return a.pid < b.pid; });
  return processes;
}

// The processes with the device open; hidden tells that some processes'
// open files could not be seen (those of other accounts, to a user).
std::vector<Process> Holders(const std::vector<Process>& processes, const struct stat& device,
                             const fs::path& proc_dir, bool& hidden) {
  std::vector<Process> holders;
  for (const Process& process : processes) {
    std::error_code error;
    fs::directory_iterator fds(proc_dir / std::to_string(process.pid) / "fd", error);
    if (error) {
      hidden = hidden || error == std::errc::permission_denied;
      continue;
    }
    for (const auto& fd : fds) {
      struct stat open_file {};
      if (::stat(fd.path().c_str(), &open_file) == 0 && open_file.st_dev == device.st_dev &&
          open_file.st_ino == device.st_ino) {
        holders.push_back(process);
        break;
      }
    }
  }
  return holders;
}

// What to do about a program known to take serial ports; empty for others.
std::string KnownFix(const std::string& name) {
  if (name == "ModemManager") {
    return "it tries every new serial port as a modem. Stop it with \"sudo systemctl stop "
           "ModemManager\" and plug the adapter in again (the package's udev rule keeps it off "
           "the maker's adapter)";
  }
  if (name == "brltty") {
    return "it takes USB serial adapters for braille displays. Without a braille display, "
           "remove it with \"sudo apt remove brltty\" and plug the adapter in again";
  }
  return {};
}

std::string HolderLine(const Process& holder, const std::string& device, bool opened) {
  // Another account's program names itself: its name may hold escape
  // sequences meant for whoever reads this (root's terminal, the history).
  std::string line = PrintableText(holder.name) + " (pid " + std::to_string(holder.pid) + ") " +
                     (opened ? "also has " + device + " open and may take the device's replies"
                             : "has " + device + " open");
  const std::string fix = KnownFix(holder.name);
  return line + ": " + (fix.empty() ? "close it, then try again" : fix);
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string Mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whether the user of this process is listed in the group, though the
// process does not have it (joined since the session began).
bool JoinedSinceLogin(const group& device_group) {
  const passwd* user = ::getpwuid(::geteuid());
  if (user == nullptr || device_group.gr_mem == nullptr) return false;
  for (char** member = device_group.gr_mem; *member != nullptr; ++member) {
    if (std::string(*member) == user->pw_name) return true;
  }
  return false;
}

// The device exists but this process may not read and write it.
std::string PermissionAdvice(const std::string& device, const struct stat& info) {
  const group* owner_group = ::getgrgid(info.st_gid);
  const bool group_reads_and_writes =
      (info.st_mode & S_IRGRP) != 0 && (info.st_mode & S_IWGRP) != 0;
  // Root's group would give away far more than a port: never advised.
  if (owner_group != nullptr && info.st_gid != 0 && group_reads_and_writes) {
    const std::string name = owner_group->gr_name;
    if (JoinedSinceLogin(*owner_group)) {
      return device + " may be opened by group " + name +
             ", which this account joined after logging in: log out and in again";
    }
    return device + " may be opened by group " + name + ": join it with \"sudo usermod -aG " +
           name + " $USER\", then log out and in again";
  }
  const passwd* owner = ::getpwuid(info.st_uid);
  const std::string owner_name = owner != nullptr ? owner->pw_name : std::to_string(info.st_uid);
  return device + " (owner " + owner_name + ", group " +
         (owner_group != nullptr ? owner_group->gr_name : std::to_string(info.st_gid)) + ", mode " +
         Mode(info.st_mode) + ") lets no group read and write it: use it as " + owner_name +
         ", or have an administrator give it to a group such as dialout with mode 0660 (a udev "
         "rule)";
}

}  // namespace

std::string DiagnosePort(int n, std::uint32_t error, const DiagnosisRoots& roots) {
  const auto path = DevicePathForCom(n, roots.com);
  if (!path) return {};
  std::error_code resolve_error;
  const fs::path resolved = fs::canonical(*path, resolve_error);
  const std::string device = (resolve_error ? *path : resolved).string();
  const std::vector<Process> processes = Processes(roots.proc_dir);

  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) {
    // Gone, or never there: brltty may have taken the adapter away.
    for (const Process& process : processes) {
      if (process.name == "brltty") {
        return "brltty (pid " + std::to_string(process.pid) + ") is running, and " +
               KnownFix("brltty");
      }
    }
    return {};
  }
  if (error == kErrorAccessDenied &&
      ::faccessat(AT_FDCWD, path->c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
    return PermissionAdvice(device, info);
  }
  if (error != kErrorAccessDenied && error != kErrorSharingViolation && error != 0) return {};

  const bool opened = error == 0;
  bool hidden = false;
  std::vector<std::string> lines;
  for (const Process& holder : Holders(processes, info, roots.proc_dir, hidden)) {
    // A port we opened is shared with its other end's program (a pseudo-
    // terminal's server) as a matter of course: only the known takers count.
    if (!opened || !KnownFix(holder.name).empty())
      lines.push_back(HolderLine(holder, device, opened));
  }
  if (!lines.empty()) return Join(lines);
  if (hidden && !opened) {
    // Root's programs cannot be seen from a user's account: name those known to take ports.
    for (const Process& process : processes) {
      const std::string fix = KnownFix(process.name);
      if (!fix.empty()) {
        lines.push_back(process.name + " (pid " + std::to_string(process.pid) +
                        ") is running and may have " + device + " open: " + fix);
      }
    }
    lines.push_back(device + " is in use by another program; \"sudo fuser -v " + device +
                    "\" names it");
    return Join(lines);
  }
  return opened ? std::string()
                : device + " is in use by another program, or by another copy of this one";
}

}  // namespace platform::posix
