#include "platform/posix/com_names.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
  if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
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
  std::ifstream file(ComDeviceNamePath(n, roots));
  if (!file) return std::nullopt;
  std::string name;
  std::getline(file, name);
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
  return name;
}

}  // namespace platform::posix
