/*
 * Pairs each serial-port map value with the system's description of it. The listing also finds a
 * USB serial number by port number and parses four-digit USB ids.
 */
#include "platform/port_listing.h"

#include "platform/com_name.h"
#include "platform/system_services.h"

namespace platform {

std::optional<std::vector<ListedPort>> ListPorts(SerialPortMap& map, SystemServices& system) {
  const auto values = map.Read();
  if (!values) return std::nullopt;
  std::vector<ListedPort> ports;
  for (const SerialPortMapValue& value : *values)
    ports.push_back({value.data, system.DescribePort(value), IsMakersAdapter(value)});
  return ports;
}

std::string AdapterSerialOf(SerialPortMap& map, SystemServices& system, int port) {
  const auto ports = ListPorts(map, system);
  if (!ports) return {};
  for (const ListedPort& listed : *ports) {
    // The match ignores letter case, so "com4" finds port 4. The first matching port that has USB
    // details gives the serial number. An unreadable map, or no such port, gives an empty string.
    if (ParseComName(listed.com, ComCase::Any) == port && listed.details.usb)
      return listed.details.usb->serial;
  }
  return {};
}

// Takes exactly four hexadecimal digits in either case. For example, "10C4" gives 1*4096 + 12*16 +
// 4 = 4292, and four digits always fit in 16 bits.
std::optional<std::uint16_t> ParseUsbId(std::string_view digits) {
  if (digits.size() != 4) return std::nullopt;
  std::uint16_t id = 0;
  for (const char c : digits) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    id = static_cast<std::uint16_t>(id * 16 + digit);
  }
  return id;
}

}  // namespace platform
