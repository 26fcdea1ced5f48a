/*
 * Explains why opening or talking to COM port n failed by reading the machine's state.
 * DiagnosePort finds the device through DevicePathForCom, lists every other process from /proc and
 * stats the device; the case then chosen decides the advice. A missing device is blamed on a
 * running brltty, a device this account may not read and write gets group advice from its owner
 * and mode, and a busy or silent port gets the processes whose /proc/<pid>/fd links reach the same
 * file. Messages come from French and English WordPair texts filled by Fill, one line each.
 */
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

// A /proc entry counts as a process only when its name is 1 to 9 decimal digits, which keeps
// std::stoi within int range: "1234" gives 1234, while "self" or "1234567890" give nullopt.
std::optional<int> ProcessId(const std::string& name) {
  if (name.empty() || name.size() > 9 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(name);
}

// Empty when the process ended before its comm file could be read.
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
  // If proc_dir cannot be opened, the loop sees no entries and the list comes back empty.
  for (const auto& entry : fs::directory_iterator(proc_dir, error)) {
    const auto pid = ProcessId(entry.path().filename().string());
    // Skipping our own pid keeps this process's own open of the port from being named as a holder.
    if (pid && *pid != ::getpid()) processes.push_back({*pid, ProcessName(entry.path())});
  }
  // Directory order is arbitrary; sorting by pid keeps the lines in a stable order.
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
    // A process that ended meanwhile just drops out; only a refused fd folder sets hidden, which
    // then stays set for later processes.
    fs::directory_iterator fds(proc_dir / std::to_string(process.pid) / "fd", error);
    if (error) {
      hidden = hidden || error == std::errc::permission_denied;
      continue;
    }
    for (const auto& fd : fds) {
      struct stat open_file {};
      // Comparing device and inode matches the same device node whatever path it was opened by, a
      // COM-dir link or /dev directly.
      if (::stat(fd.path().c_str(), &open_file) == 0 && open_file.st_dev == device.st_dev &&
          open_file.st_ino == device.st_ino) {
        holders.push_back(process);
        // One match is enough, so a process holding the port several times is listed once.
        break;
      }
    }
  }
  return holders;
}

// What to do about a program known to take serial ports; empty for others.
std::string KnownFix(const std::string& name, std::int32_t language) {
  static constexpr WordPair kModemManager = {
      "il essaie chaque nouveau port série comme un modem. Arrêtez-le avec \"sudo systemctl stop "
      "ModemManager\" et rebranchez l'adaptateur (la règle udev du paquet le tient à l'écart de "
      "l'adaptateur du fabricant)",
      "it tries every new serial port as a modem. Stop it with \"sudo systemctl stop "
      "ModemManager\" and plug the adapter in again (the package's udev rule keeps it off the "
      "maker's adapter)"};
  static constexpr WordPair kBrltty = {
      "il prend les adaptateurs série USB pour des afficheurs braille. Sans afficheur braille, "
      "supprimez-le avec \"sudo apt remove brltty\" et rebranchez l'adaptateur",
      "it takes USB serial adapters for braille displays. Without a braille display, remove it "
      "with \"sudo apt remove brltty\" and plug the adapter in again"};
  if (name == "ModemManager") return In(kModemManager, language);
  if (name == "brltty") return In(kBrltty, language);
  return {};
}

// With opened the holder is a second user beside us that may steal replies; otherwise it is the
// reason the open failed. A known fix replaces the generic "close it".
std::string HolderLine(const Process& holder, const std::string& device, bool opened,
                       std::int32_t language) {
  static constexpr WordPair kAlsoOpen = {
      "%s (pid %s) a aussi %s ouvert et peut prendre les réponses de l'appareil : %s",
      "%s (pid %s) also has %s open and may take the device's replies: %s"};
  static constexpr WordPair kOpen = {"%s (pid %s) a %s ouvert : %s", "%s (pid %s) has %s open: %s"};
  static constexpr WordPair kCloseIt = {"fermez-le, puis réessayez", "close it, then try again"};
  const std::string fix = KnownFix(holder.name, language);
  // Another account's program names itself: its name may hold escape
  // sequences meant for whoever reads this (root's terminal, the history).
  return Fill(opened ? kAlsoOpen : kOpen, language,
              {PrintableText(holder.name), std::to_string(holder.pid), device,
               fix.empty() ? In(kCloseIt, language) : fix});
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  // The separator goes only between lines, so the text has no final line end.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string Mode(mode_t mode) {
  char text[8];
  // Only permission and special bits are kept, as four octal digits: a character device with
  // st_mode 020660 gives "0660".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whether the user of this process is listed in the group, though the
// process does not have it (joined since the session began).
bool JoinedSinceLogin(const group& device_group) {
  // Matches the effective user's login name against the group's listed members; a user whose
  // primary group it is is not listed there and gives false.
  const passwd* user = ::getpwuid(::geteuid());
  if (user == nullptr || device_group.gr_mem == nullptr) return false;
  for (char** member = device_group.gr_mem; *member != nullptr; ++member) {
    if (std::string(*member) == user->pw_name) return true;
  }
  return false;
}

// The device exists but this process may not read and write it.
std::string PermissionAdvice(const std::string& device, const struct stat& info,
                             std::int32_t language) {
  static constexpr WordPair kRejoin = {
      "%s peut être ouvert par le groupe %s, que ce compte a rejoint après s'être connecté : "
      "déconnectez-vous puis reconnectez-vous",
      "%s may be opened by group %s, which this account joined after logging in: log out and in "
      "again"};
  static constexpr WordPair kJoin = {
      "%s peut être ouvert par le groupe %s : rejoignez-le avec \"sudo usermod -aG %s $USER\", "
      "puis déconnectez-vous et reconnectez-vous",
      "%s may be opened by group %s: join it with \"sudo usermod -aG %s $USER\", then log out "
      "and in again"};
  static constexpr WordPair kNoGroup = {
      "%s (propriétaire %s, groupe %s, mode %s) ne laisse aucun groupe le lire et l'écrire : "
      "utilisez-le en tant que %s, ou demandez à un administrateur de le donner à un groupe tel "
      "que dialout avec le mode 0660 (une règle udev)",
      "%s (owner %s, group %s, mode %s) lets no group read and write it: use it as %s, or have an "
      "administrator give it to a group such as dialout with mode 0660 (a udev rule)"};
  const group* owner_group = ::getgrgid(info.st_gid);
  // Example: a device of group dialout with mode 0660 gives the join advice naming dialout; mode
  // 0600 with group root gives kNoGroup with the owner's name.
  const bool group_reads_and_writes =
      (info.st_mode & S_IRGRP) != 0 && (info.st_mode & S_IWGRP) != 0;
  // Root's group would give away far more than a port: never advised.
  if (owner_group != nullptr && info.st_gid != 0 && group_reads_and_writes) {
    const std::string name = owner_group->gr_name;
    if (JoinedSinceLogin(*owner_group)) return Fill(kRejoin, language, {device, name});
    return Fill(kJoin, language, {device, name, name});
  }
  const passwd* owner = ::getpwuid(info.st_uid);
  // An owner or group missing from the databases is shown by its number.
  const std::string owner_name = owner != nullptr ? owner->pw_name : std::to_string(info.st_uid);
  const std::string group_name =
      owner_group != nullptr ? owner_group->gr_name : std::to_string(info.st_gid);
  return Fill(kNoGroup, language, {device, owner_name, group_name, Mode(info.st_mode), owner_name});
}

}  // namespace

std::string DiagnosePort(int n, std::uint32_t error, const DiagnosisRoots& roots,
                         std::int32_t language) {
  static constexpr WordPair kRunning = {"%s (pid %s) est en cours d'exécution, et %s",
                                        "%s (pid %s) is running, and %s"};
  static constexpr WordPair kMayHaveItOpen = {
      "%s (pid %s) est en cours d'exécution et a peut-être %s ouvert : %s",
      "%s (pid %s) is running and may have %s open: %s"};
  static constexpr WordPair kNamedByFuser = {
      "%s est utilisé par un autre programme ; \"sudo fuser -v %s\" le nomme",
      "%s is in use by another program; \"sudo fuser -v %s\" names it"};
  static constexpr WordPair kInUse = {
      "%s est utilisé par un autre programme, ou par une autre copie de celui-ci",
      "%s is in use by another program, or by another copy of this one"};
  const auto path = DevicePathForCom(n, roots.com);
  // No naming rule gives COMn a device, so there is nothing to examine.
  if (!path) return {};
  std::error_code resolve_error;
  const fs::path resolved = fs::canonical(*path, resolve_error);
  // The resolved name shows the real tty behind a COM-dir link; when resolving fails the path is
  // shown as DevicePathForCom gave it.
  const std::string device = (resolve_error ? *path : resolved).string();
  const std::vector<Process> processes = Processes(roots.proc_dir);

  struct stat info {};
  // stat follows links, so a dangling COM-dir link lands here like a missing tty.
  if (::stat(path->c_str(), &info) != 0) {
    // Gone, or never there: brltty may have taken the adapter away.
    for (const Process& process : processes) {
      if (process.name == "brltty") {
        return Fill(kRunning, language,
                    {process.name, std::to_string(process.pid), KnownFix("brltty", language)});
      }
    }
    return {};
  }
  // An access error alone is not enough: when faccessat, checking with the effective ids, says we
  // may read and write, the refusal came from another opener's lock and the holder search below is
  // used instead.
  if (error == kErrorAccessDenied &&
      ::faccessat(AT_FDCWD, path->c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
    return PermissionAdvice(device, info, language);
  }
  // Other failures, such as a time-out, have no known cause here.
  if (error != kErrorAccessDenied && error != kErrorSharingViolation && error != 0) return {};

  // Error 0 means the open worked but the device never answered.
  const bool opened = error == 0;
  bool hidden = false;
  std::vector<std::string> lines;
  for (const Process& holder : Holders(processes, info, roots.proc_dir, hidden)) {
    // A port we opened is shared with its other end's program (a pseudo-
    // terminal's server) as a matter of course: only the known takers count.
    if (!opened || !KnownFix(holder.name, language).empty())
      lines.push_back(HolderLine(holder, device, opened, language));
  }
  if (!lines.empty()) return Join(lines);
  // Processes of other accounts may hold the port unseen; this is only said when the open itself
  // failed.
  if (hidden && !opened) {
    // Root's programs cannot be seen from a user's account: name those known to take ports.
    for (const Process& process : processes) {
      const std::string fix = KnownFix(process.name, language);
      if (!fix.empty()) {
        lines.push_back(Fill(kMayHaveItOpen, language,
                             {process.name, std::to_string(process.pid), device, fix}));
      }
    }
    lines.push_back(Fill(kNamedByFuser, language, {device, device}));
    return Join(lines);
  }
  // A port that opened with no known taker on it gives no diagnosis; a failed open with no visible
  // holder gets the generic in-use line.
  return opened ? std::string() : Fill(kInUse, language, {device});
}

}  // namespace platform::posix
