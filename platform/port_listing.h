#pragma once
// Every serial port the program sees, for a script to read (--list-ports):
// the port map's values, the wizard's own list, each with where the system
// keeps the port and, for a USB port, its vendor and product ids.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_port_map.h"

namespace platform {

class SystemServices;

struct UsbIds {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  // The device's own serial number, where it has one the system tells.
  std::string serial{};
  bool operator==(const UsbIds&) const = default;
};

// What the system tells of one port beyond the port map.
struct PortDetails {
  std::string path;  // Linux: /dev/ttyUSB0 or a COM-dir link's target; Windows: \Device\Silabser0
  std::optional<UsbIds> usb;
  bool operator==(const PortDetails&) const = default;
};

struct ListedPort {
  std::string com;  // the port map's data, e.g. COM4
  PortDetails details;
  bool adapter = false;  // the maker's adapter, which the wizard preselects
  bool operator==(const ListedPort&) const = default;
};

// The port map's values in its order, each described by the system; nullopt
// when the map cannot be read.
std::optional<std::vector<ListedPort>> ListPorts(SerialPortMap& map, SystemServices& system);

// The USB serial number of the adapter behind COM port n, as far as the
// system tells it; empty otherwise.
std::string AdapterSerialOf(SerialPortMap& map, SystemServices& system, int port);

// "10c4" -> 0x10C4: four hexadecimal digits, as sysfs and the registry write them.
std::optional<std::uint16_t> ParseUsbId(std::string_view digits);

}  // namespace platform
