#include "platform/win32/port_details_registry.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/com_name.h"

namespace platform::win32 {

namespace {

struct KeyCloser {
  void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using OpenKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

OpenKey Open(HKEY parent, const std::string& subkey) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(parent, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return OpenKey(key);
}

// The names of a key's subkeys; a key name is at most 255 characters.
std::vector<std::string> Subkeys(HKEY key) {
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[256] = {};
    DWORD size = sizeof name;
    if (::RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    names.emplace_back(name, size);
  }
  return names;
}

// "VID_10C4&PID_EA60", perhaps followed by "&MI_00" for one function of a
// composite device.
std::optional<UsbIds> IdsOfKeyName(std::string_view name) {
  if (name.size() < 17 || name.substr(0, 4) != "VID_" || name.substr(8, 5) != "&PID_")
    return std::nullopt;
  const auto vendor = ParseUsbId(name.substr(4, 4));
  const auto product = ParseUsbId(name.substr(13, 4));
  if (!vendor || !product || (name.size() > 17 && name[17] != '&')) return std::nullopt;
  return UsbIds{*vendor, *product};
}

std::optional<int> PortNameOf(HKEY instance) {
  const OpenKey parameters = Open(instance, "Device Parameters");
  if (!parameters) return std::nullopt;
  char data[64] = {};
  DWORD size = sizeof data - 1;  // room for a NUL the data may lack
  DWORD type = 0;
  if (::RegQueryValueExA(parameters.get(), "PortName", nullptr, &type,
                         reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  const std::string_view name(data, size);
  return ParseComName(name.substr(0, name.find('\0')), ComCase::Any);
}

}  // namespace

std::optional<UsbIds> UsbIdsForPort(HKEY root, const std::string& usb_subkey,
                                    const std::string& com_name) {
  const auto port = ParseComName(com_name, ComCase::Any);
  const OpenKey usb = Open(root, usb_subkey);
  if (!port || !usb) return std::nullopt;
  for (const std::string& device_name : Subkeys(usb.get())) {
    const auto ids = IdsOfKeyName(device_name);
    const OpenKey device = Open(usb.get(), device_name);
    if (!ids || !device) continue;
    for (const std::string& instance_name : Subkeys(device.get())) {
      const OpenKey instance = Open(device.get(), instance_name);
      if (!instance || PortNameOf(instance.get()) != port) continue;
      // An instance named by the device's serial number has no "&" in its
      // name; the system makes up names with one for devices without.
      UsbIds found = *ids;
      if (instance_name.find('&') == std::string::npos) found.serial = instance_name;
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace platform::win32
