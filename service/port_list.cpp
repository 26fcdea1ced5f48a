/*
 * Lists the ports through platform::ListPorts, turns each into five text cells under a head row,
 * sizes every column to its widest cell and prints the rows padded to those widths. The adapter
 * check then runs over the same list, so the advice also follows an empty list.
 */
#include "service/port_list.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/port_listing.h"
#include "platform/printable_text.h"
#include "platform/serial_api.h"

namespace {

// Where the maker's adapter shows up first on Linux (/dev/ttyUSB0), for
// the advice on a missing adapter; Windows' advice does not depend on it.
constexpr int kFirstUsbSerialCom = 33;

using Row = std::array<std::string, 5>;

// Four lowercase hex digits, zero-padded: 26 gives "001a". The five-char buffer holds the four
// digits and the terminator.
std::string Hex(std::uint16_t id) {
  char digits[5] = {};
  std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(id));
  return digits;
}

// The cells come in the head row's order. A port without USB details gets "-" for both ids.
Row RowOf(const platform::ListedPort& port) {
  const auto& usb = port.details.usb;
  return {PrintableText(port.com), port.adapter ? "yes" : "no", usb ? Hex(usb->vendor) : "-",
          usb ? Hex(usb->product) : "-", PrintableText(port.details.path)};
}

}  // namespace

int PrintPortList(platform::SerialPortMap& map, platform::SystemServices& system,
                  std::ostream& out) {
  const auto ports = platform::ListPorts(map, system);
  if (!ports) {
    out << "cannot read the serial-port map\n";
    return 2;
  }
  if (ports->empty()) {
    out << "No serial port.\n";
  } else {
    std::vector<Row> rows{{"Port", "Adapter", "Vendor", "Product", "Path"}};
    for (const platform::ListedPort& port : *ports) rows.push_back(RowOf(port));
    std::array<std::size_t, 5> widths{};
    for (const Row& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    for (const Row& row : rows) {
      std::string line;
      // The last cell is never padded, and the others get two spaces past their column's width.
      // With "Port" and "COM10" in column one, the width is 5, so "COM10" is followed by two
      // spaces and "Port" by three.
      for (std::size_t i = 0; i + 1 < row.size(); ++i)
        line += row[i] + std::string(widths[i] - row[i].size() + 2, ' ');
      out << line << row.back() << "\n";
    }
  }
  const bool adapter = std::any_of(ports->begin(), ports->end(),
                                   [](const platform::ListedPort& port) { return port.adapter; });
  if (!adapter) {
    if (const std::string advice =
            system.PortAdvice(kFirstUsbSerialCom, platform::kErrorFileNotFound);
        !advice.empty())
      out << "\n" << advice << "\n";
  }
  return 0;
}
