#include "platform/adapter_advice.h"

#include "platform/serial_api.h"

namespace platform {

namespace {

constexpr const char* kDriverAdvice =
    "plug it in; if no COM port appears for it (Device Manager, Ports (COM & LPT)), install its "
    "driver, the CP210x USB to UART bridge driver, then plug it in again";

}  // namespace

std::string AdapterAdvice(int port, std::uint32_t error,
                          const std::vector<SerialPortMapValue>& ports) {
  const std::string name = "COM" + std::to_string(port);
  if (error == kErrorAccessDenied) {
    return name +
           " is in use by another program, or this account may not open it: close the program "
           "that has it open (a terminal, another updater), then try again";
  }
  if (error == kErrorSharingViolation) {
    return name + " is in use by another program: close it, then try again";
  }
  if (error != kErrorFileNotFound) return {};
  if (ports.empty())
    return "No serial port on this computer: the maker's USB adapter is missing: " +
           std::string(kDriverAdvice);
  std::string listed;
  for (const SerialPortMapValue& value : ports) {
    if (IsMakersAdapter(value)) {
      return name + " is not there; the maker's USB adapter is " + value.data;
    }
    listed += (listed.empty() ? "" : ", ") + value.data;
  }
  return "The maker's USB adapter is not among the serial ports (" + listed + "): " + kDriverAdvice;
}

}  // namespace platform
