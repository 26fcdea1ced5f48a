#pragma once
// What Linux tells of a port of the serial-port map (serial_port_map_linux.h):
// the device it opens by the naming rule of com_names.h (a COM-dir link by
// the device it leads to), and, for a USB serial device, the idVendor and
// idProduct of the USB device above /sys/class/tty/<tty>/device.

#include "platform/port_listing.h"
#include "platform/posix/com_names.h"

namespace platform::posix {

PortDetails DescribeLinuxPort(const SerialPortMapValue& value, const ComRoots& roots);

}  // namespace platform::posix
