#include "platform/posix/com_names.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/com_name.h"

namespace platform::posix {

namespace {

struct TtyFamily {
  std::string_view prefix;
  int first_com;
};
constexpr TtyFamily kTtyFamilies[] = {{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}};
constexpr int kPortsPerFamily = 32;

// A run of decimal digits without sign or leading zero, as the kernel and the
// COM names write numbers.
std::optional<int> PlainNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0'))
    return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Whether a COM-dir link leads to a terminal, or to nothing (a device that
// has gone). Looked at without waiting: a FIFO, or a device that is no
// terminal, could hold a blocking open, and the port list and the port
// step with it.
bool LeadsToTerminalOrNowhere(const std::filesystem::path& link) {
  struct stat info {};
  if (::stat(link.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISCHR(info.st_mode)) return false;
  const int fd = ::open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // A terminal held for exclusive use, or one we may not open: the port
  // step names what stands in the way.
  if (fd < 0) return errno == EBUSY || errno == EACCES || errno == EPERM;
  const bool terminal = ::isatty(fd) != 0;
  ::close(fd);
  return terminal;
}

}  // namespace

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

std::filesystem::path HomeFolder() {
  if (const char* home = NonEmptyEnv("HOME")) return home;
  const passwd* user = ::getpwuid(::geteuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

ComRoots DefaultComRoots() {
  std::filesystem::path com_dir;
  if (const char* dir = NonEmptyEnv("KST90_COM_DIR")) {
    com_dir = dir;
  } else if (const char* runtime = NonEmptyEnv("XDG_RUNTIME_DIR");
             runtime != nullptr && *runtime == '/') {
    com_dir = std::filesystem::path(runtime) / "kst90-com";
  } else if (const std::filesystem::path home = HomeFolder(); !home.empty()) {
    com_dir = home / ".kst90-com";
  }
  return {"/dev", com_dir};
}

bool TrustedComDir(const std::filesystem::path& com_dir) {
  struct stat info {};
  if (com_dir.empty() || ::lstat(com_dir.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ComDirRefusal(const std::filesystem::path& com_dir) {
  struct stat info {};
  if (com_dir.empty() || ::lstat(com_dir.c_str(), &info) != 0 || TrustedComDir(com_dir)) return {};
  std::string why;
  if (!S_ISDIR(info.st_mode)) {
    why = S_ISLNK(info.st_mode) ? "it is a symbolic link" : "it is not a folder";
  } else if (info.st_uid != ::geteuid()) {
    why = "it belongs to another account";
  } else {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    why = std::string("others may write to it (mode ") + mode + ")";
  }
  return "The COM folder " + com_dir.string() + " is not used: " + why +
         ". It must be a folder of this account's that nobody else may write (chmod 700).";
}

bool RealTty(const std::string& tty_name, const ComRoots& roots) {
  struct stat info {};
  if (::stat((roots.dev_dir / tty_name).c_str(), &info) != 0) return false;
  // Every 8250 port the kernel reserves shows up as ttyS<k>; only those with
  // a UART detected behind them (type other than 0, unknown) are real.
  if (!tty_name.starts_with("ttyS")) return true;
  std::ifstream type_file(roots.sys_dir / "class" / "tty" / tty_name / "type");
  int type = 0;
  return static_cast<bool>(type_file >> type) && type != 0;
}

std::filesystem::path ComLinkPath(int n, const ComRoots& roots) {
  return roots.com_dir / ("COM" + std::to_string(n));
}

std::filesystem::path ComDeviceNamePath(int n, const ComRoots& roots) {
  return roots.com_dir / ("COM" + std::to_string(n) + ".device");
}

std::optional<std::filesystem::path> TrustedComLink(int n, const ComRoots& roots) {
  if (n <= 0 || !TrustedComDir(roots.com_dir)) return std::nullopt;
  std::filesystem::path link = ComLinkPath(n, roots);
  struct stat info {};
  if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != ::geteuid() ||
      !LeadsToTerminalOrNowhere(link))
    return std::nullopt;
  return link;
}

std::optional<std::filesystem::path> DevicePathForCom(int n, const ComRoots& roots) {
  if (n <= 0) return std::nullopt;
  const auto tty = TtyNameForCom(n);
  if (tty && RealTty(*tty, roots)) return roots.dev_dir / *tty;
  if (auto link = TrustedComLink(n, roots)) return link;
  if (tty) return roots.dev_dir / *tty;
  return std::nullopt;
}

std::optional<int> ComForDevicePath(const std::filesystem::path& path, const ComRoots& roots) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path device = fs::canonical(path, error);
  if (error) return std::nullopt;
  // A number counts only when opening it reaches this very device: a link
  // may take the number of a ttyS<k> without a UART, for instance.
  const auto opens_device = [&](int n) {
    const auto opened = DevicePathForCom(n, roots);
    std::error_code resolve_error;
    return opened && fs::canonical(*opened, resolve_error) == device && !resolve_error;
  };
  if (const fs::path dev_dir = fs::canonical(roots.dev_dir, error);
      !error && device.parent_path() == dev_dir) {
    const auto n = ComForTtyName(device.filename().string());
    if (n && opens_device(*n)) return n;
  }
  if (!TrustedComDir(roots.com_dir)) return std::nullopt;
  for (const auto& entry : fs::directory_iterator(roots.com_dir, error)) {
    const auto n = ComForLinkName(entry.path().filename().string());
    if (n && opens_device(*n)) return n;
  }
  return std::nullopt;
}

std::optional<int> ComForTtyName(std::string_view tty_name) {
  for (const TtyFamily& family : kTtyFamilies) {
    if (!tty_name.starts_with(family.prefix)) continue;
    const auto k = PlainNumber(tty_name.substr(family.prefix.size()));
    if (k && *k < kPortsPerFamily) return family.first_com + *k;
  }
  return std::nullopt;
}

std::optional<std::string> TtyNameForCom(int n) {
  for (const TtyFamily& family : kTtyFamilies) {
    const int k = n - family.first_com;
    if (k >= 0 && k < kPortsPerFamily) return std::string(family.prefix) + std::to_string(k);
  }
  return std::nullopt;
}

std::optional<int> ComForLinkName(std::string_view name) {
  return ParseComName(name);
}

std::optional<std::string> ComDeviceName(int n, const ComRoots& roots) {
  if (!TrustedComDir(roots.com_dir)) return std::nullopt;
  // A regular file only, opened without waiting: a FIFO would hold the open.
  const int fd = ::open(ComDeviceNamePath(n, roots).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  char text[256];
  const ssize_t got =
      ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::read(fd, text, sizeof text) : -1;
  ::close(fd);
  if (got < 0) return std::nullopt;
  std::string name(text, static_cast<std::size_t>(got));
  name = name.substr(0, name.find('\n'));
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
  return name;
}

}  // namespace platform::posix
