#include "platform/posix/serial_port_map_linux.h"

#include <map>
#include <string>
#include <system_error>

#include "platform/native_port_map.h"
#include "platform/posix/com_names.h"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

std::string DriverName(const fs::path& tty_class_dir) {
  std::error_code error;
  return fs::read_symlink(tty_class_dir / "device" / "driver", error).filename().string();
}

// The device object name Windows would give the tty, or "" for none.
std::string DeviceObjectName(const std::string& tty, const fs::path& sys_dir) {
  const fs::path class_dir = sys_dir / "class" / "tty" / tty;
  if (tty.starts_with("ttyS")) return "\\Device\\Serial" + tty.substr(4);
  if (tty.starts_with("ttyUSB")) {
    const char* kind = DriverName(class_dir) == "cp210x" ? "\\Device\\Silabser" : "\\Device\\VCP";
    return kind + tty.substr(6);
  }
  return "\\Device\\USBSER" + tty.substr(6);  // ttyACM
}

}  // namespace

PortMapRoots DefaultPortMapRoots() {
  const ComRoots com = DefaultComRoots();
  return {com.dev_dir, com.sys_dir, com.com_dir};
}

std::optional<std::vector<SerialPortMapValue>> LinuxSerialPortMap::Read() {
  std::map<int, SerialPortMapValue> ports;  // by COM number
  std::error_code error;
  const ComRoots com_roots{roots_.dev_dir, roots_.com_dir, roots_.sys_dir};

  for (const auto& entry : fs::directory_iterator(roots_.dev_dir, error)) {
    const std::string tty = entry.path().filename().string();
    const auto n = ComForTtyName(tty);
    if (!n || !RealTty(tty, com_roots)) continue;
    ports[*n] = {DeviceObjectName(tty, roots_.sys_dir), "COM" + std::to_string(*n)};
  }

  // An untrusted folder is not even listed, so no name of another account's shows.
  if (TrustedComDir(roots_.com_dir)) {
    for (const auto& entry : fs::directory_iterator(roots_.com_dir, error)) {
      const auto n = ComForLinkName(entry.path().filename().string());
      if (!n || ports.contains(*n) || !TrustedComLink(*n, com_roots)) continue;
      // A dangling link is a device that has gone, as Windows drops its value.
      std::error_code status_error;
      if (!fs::exists(entry.path(), status_error)) continue;
      ports[*n] = {ComDeviceName(*n, com_roots).value_or("\\Device\\Attached" + std::to_string(*n)),
                   "COM" + std::to_string(*n)};
    }
  }

  std::vector<SerialPortMapValue> values;
  for (auto& [n, value] : ports) values.push_back(std::move(value));
  return values;
}

}  // namespace platform::posix

namespace platform {

std::unique_ptr<SerialPortMap> CreateNativePortMap() {
  return std::make_unique<posix::LinuxSerialPortMap>(posix::DefaultPortMapRoots());
}

}  // namespace platform
