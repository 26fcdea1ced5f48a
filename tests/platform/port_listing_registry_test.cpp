// The port listing from a registry of the test's own under
// HKEY_CURRENT_USER: the port map's values with the USB ids of the device
// whose Device Parameters name the same port.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/port_listing.h"
#include "platform/win32/serial_port_map_registry.h"
#include "platform/win32/system_services_win32.h"

namespace {

using platform::ListedPort;
using platform::UsbIds;

class RegistryListing : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = "Software\\KstPortListingTest" + std::to_string(::GetCurrentProcessId());
    ::RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str());
  }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str()); }

  void SetString(const std::string& subkey, const char* name, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, (root_ + "\\" + subkey).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                               static_cast<DWORD>(data.size() + 1)),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  void AddUsbPort(const std::string& device, const std::string& instance, const std::string& com) {
    SetString("USB\\" + device + "\\" + instance + "\\Device Parameters", "PortName", com);
  }

  std::optional<std::vector<ListedPort>> List() {
    platform::win32::RegistrySerialPortMap map(HKEY_CURRENT_USER, root_ + "\\SERIALCOMM");
    platform::win32::Win32SystemServices system(HKEY_CURRENT_USER, root_ + "\\SERIALCOMM",
                                                root_ + "\\USB");
    return platform::ListPorts(map, system);
  }

  std::string root_;
};

TEST_F(RegistryListing, EachPortWithItsDeviceNameAdapterMarkAndUsbIds) {
  EXPECT_EQ(List(), std::nullopt);  // no map at all
  // Made in name order, which Windows and Wine both keep.
  SetString("SERIALCOMM", "\\Device\\Serial0", "COM1");
  SetString("SERIALCOMM", "\\Device\\Silabser0", "COM4");
  SetString("SERIALCOMM", "\\Device\\USBSER000", "COM12");
  SetString("SERIALCOMM", "\\Device\\VCP0", "COM9");
  SetString("USB\\VID_046D&PID_C52B\\5&1", "DeviceDesc", "a mouse, no port");
  AddUsbPort("VID_10C4&PID_EA60", "0001", "COM3");  // an adapter once on COM3
  AddUsbPort("VID_10C4&PID_EA60", "0002", "COM4");
  AddUsbPort("VID_2341&PID_0043&MI_00", "6&2", "com12");
  AddUsbPort("ROOT_HUB30", "4&1", "COM9");  // no ids in its name
  EXPECT_EQ(List(), (std::vector<ListedPort>{
                        {"COM1", {"\\Device\\Serial0", std::nullopt}, false},
                        // The instance named by the adapter's serial number gives it;
                        // a name the system made up ("6&2") gives none.
                        {"COM4", {"\\Device\\Silabser0", UsbIds{0x10c4, 0xea60, "0002"}}, true},
                        {"COM12", {"\\Device\\USBSER000", UsbIds{0x2341, 0x0043}}, false},
                        {"COM9", {"\\Device\\VCP0", std::nullopt}, false}}));
}

}  // namespace
