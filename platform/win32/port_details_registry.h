#pragma once
// The USB vendor and product ids of a COM port, from where Windows keeps
// its USB devices: HKLM\SYSTEM\CurrentControlSet\Enum\USB\VID_xxxx&PID_yyyy
// \<instance>\Device Parameters, whose PortName value is the port's COM
// name. Read-only.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/port_listing.h"

namespace platform::win32 {

inline constexpr const char* kUsbEnumSubkey = "SYSTEM\\CurrentControlSet\\Enum\\USB";

// nullopt when no USB device has that port name, or the key cannot be read.
std::optional<UsbIds> UsbIdsForPort(HKEY root, const std::string& usb_subkey,
                                    const std::string& com_name);

}  // namespace platform::win32
