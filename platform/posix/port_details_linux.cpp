#include "platform/posix/port_details_linux.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/com_name.h"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

std::optional<std::uint16_t> ReadUsbId(const fs::path& file) {
  std::ifstream in(file);
  std::string digits;
  if (!(in >> digits)) return std::nullopt;
  return ParseUsbId(digits);
}

// A USB device's serial number as sysfs gives it, printable characters
// only (it comes from the device); empty when it has none.
std::string ReadSerial(const fs::path& file) {
  std::ifstream in(file);
  std::string serial;
  std::getline(in, serial);
  std::erase_if(serial, [](char c) { return c < 0x21 || c > 0x7E; });
  return serial;
}

// The first folder from the tty's device up that names a USB device; none
// for a UART or a pseudo-terminal, whose device lies on no USB bus.
std::optional<UsbIds> UsbIdsOf(const std::string& tty, const fs::path& sys_dir) {
  std::error_code error;
  const fs::path top = fs::canonical(sys_dir, error);
  if (error) return std::nullopt;
  fs::path folder = fs::canonical(sys_dir / "class" / "tty" / tty / "device", error);
  if (error) return std::nullopt;
  for (; folder != top && folder.has_relative_path(); folder = folder.parent_path()) {
    const auto vendor = ReadUsbId(folder / "idVendor");
    const auto product = ReadUsbId(folder / "idProduct");
    if (vendor && product) return UsbIds{*vendor, *product, ReadSerial(folder / "serial")};
  }
  return std::nullopt;
}

}  // namespace

PortDetails DescribeLinuxPort(const SerialPortMapValue& value, const ComRoots& roots) {
  const auto n = ParseComName(value.data);
  const auto path = n ? DevicePathForCom(*n, roots) : std::nullopt;
  if (!path) return {value.name, std::nullopt};
  // A COM-dir link is shown by the device it leads to; a dangling one as it is.
  std::error_code error;
  const fs::path device = TrustedComLink(*n, roots) == path ? fs::canonical(*path, error) : *path;
  if (error) return {path->string(), std::nullopt};
  // sysfs knows the ttys by their names in /dev only.
  const bool in_dev = device.parent_path() == fs::canonical(roots.dev_dir, error) && !error;
  return {device.string(),
          in_dev ? UsbIdsOf(device.filename().string(), roots.sys_dir) : std::nullopt};
}

}  // namespace platform::posix
