#pragma once
// The system services on Windows: the Windows directory, files opened
// without sharing, the shell's handler for URLs, the local application data
// folder, files appended to with FILE_APPEND_DATA (one write, at the end),
// and advice on a port that failed, from the serial-port map.

#include <windows.h>

#include <string>

#include "platform/system_services.h"
#include "platform/win32/port_details_registry.h"

namespace platform::win32 {

class Win32SystemServices final : public SystemServices {
 public:
  // The port map's key and that of the USB devices, under the same root;
  // tests point them at keys of their own.
  explicit Win32SystemServices(HKEY port_map_root = HKEY_LOCAL_MACHINE,
                               std::string port_map_subkey = "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                               std::string usb_subkey = kUsbEnumSubkey)
      : port_map_root_(port_map_root),
        port_map_subkey_(std::move(port_map_subkey)),
        usb_subkey_(std::move(usb_subkey)) {}
  // Tests wait less than kAppendLockWaitMs for a lock held on purpose.
  void SetAppendLockWait(std::uint32_t ms) { lock_wait_ms_ = ms; }

  std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) override;
  bool FileExists(const std::string& path) override;
  bool PathExists(const std::string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::string& path) override;
  void OpenUrl(const std::string& url) override;
  std::string UserDataDirectory() override;
  AppendResult AppendToFile(const std::string& path, const std::string& text,
                            const std::string& head) override;
  // As adapter_advice.h tells, from the port map as it is now.
  using SystemServices::PortAdvice;
  std::string PortAdvice(int port, std::uint32_t error, std::int32_t language) override;
  // The map's device object name, with the ids of the USB device whose port it is.
  PortDetails DescribePort(const SerialPortMapValue& value) override;

 private:
  HKEY port_map_root_;
  std::string port_map_subkey_;
  std::string usb_subkey_;
  std::uint32_t lock_wait_ms_ = kAppendLockWaitMs;
};

}  // namespace platform::win32
