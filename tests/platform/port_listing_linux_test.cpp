// The port listing and the COM name of a device path on a throw-away /dev,
// /sys and com dir: a USB adapter with its ids two folders up, a built-in
// UART without any, and a com-dir link to a pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/port_listing.h"
#include "platform/posix/serial_port_map_linux.h"
#include "platform/posix/system_services_posix.h"
#include "tests/platform/pseudo_terminal.h"

namespace {

namespace fs = std::filesystem;
using platform::ListedPort;
using platform::UsbIds;

class FakeLinux : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kst_port_listing_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    for (const char* dir : {"dev/pts", "sys/class/tty", "sys/bus/usb/drivers/cp210x", "com"})
      fs::create_directories(root_ / dir);
    // The maker's adapter: the tty under a USB interface under the USB
    // device, under the root hub, which has ids of its own.
    Write(root_ / "sys/devices/pci0/usb1/idVendor", "1d6b\n");
    Write(root_ / "sys/devices/pci0/usb1/idProduct", "0002\n");
    const fs::path usb_device = root_ / "sys/devices/pci0/usb1/1-2";
    Write(usb_device / "idVendor", "10c4\n");
    Write(usb_device / "idProduct", "ea60\n");
    AddTty("ttyUSB0", usb_device / "1-2:1.0/ttyUSB0", "cp210x");
    // A UART on the board: no USB device above it.
    AddTty("ttyS0", root_ / "sys/devices/platform/serial8250", "");
    Write(root_ / "sys/class/tty/ttyS0/type", "4\n");
    // A reserved ttyS without a UART, which rule 3 still names.
    AddTty("ttyS1", root_ / "sys/devices/platform/serial8250", "");
    Write(root_ / "sys/class/tty/ttyS1/type", "0\n");
    // A pseudo-terminal behind COM7, and the udev rule's name for the adapter.
    fs::create_symlink(terminal_.Path(), root_ / "dev/pts/3");
    fs::create_symlink(root_ / "dev/pts/3", root_ / "com/COM7");
    Write(root_ / "com/COM7.device", "\\Device\\Silabser9\n");
    fs::create_symlink("ttyUSB0", root_ / "dev/kst90-adapter");
    Write(root_ / "elsewhere/ttyUSB0", "");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // A device node, and its sysfs entry whose device link leads to device_dir.
  void AddTty(const std::string& tty, const fs::path& device_dir, const std::string& driver) {
    Write(root_ / "dev" / tty, "");
    fs::create_directories(device_dir);
    if (!driver.empty() && !fs::exists(device_dir / "driver"))
      fs::create_directory_symlink(root_ / "sys/bus/usb/drivers" / driver, device_dir / "driver");
    fs::create_directories(root_ / "sys/class/tty" / tty);
    fs::create_directory_symlink(device_dir, root_ / "sys/class/tty" / tty / "device");
  }

  platform::posix::ComRoots Roots() const { return {root_ / "dev", root_ / "com", root_ / "sys"}; }

  kst_test::PseudoTerminal terminal_;
  fs::path root_;
};

TEST_F(FakeLinux, ListsEachPortWithItsPathAdapterMarkAndUsbIds) {
  platform::posix::LinuxSerialPortMap map({root_ / "dev", root_ / "sys", root_ / "com"});
  platform::posix::PosixSystemServices system(Roots());
  const auto ports = platform::ListPorts(map, system);
  ASSERT_TRUE(ports.has_value());
  const std::string dev = (root_ / "dev").string();
  EXPECT_EQ(*ports, (std::vector<ListedPort>{
                        {"COM1", {dev + "/ttyS0", std::nullopt}, false},
                        {"COM7", {fs::canonical(root_ / "dev/pts/3").string(), std::nullopt}, true},
                        {"COM33", {dev + "/ttyUSB0", UsbIds{0x10c4, 0xea60}}, true}}));
}

TEST_F(FakeLinux, ADevicePathTakesTheComNameThatOpensIt) {
  platform::posix::PosixSystemServices system(Roots());
  const struct {
    const char* path;  // under the fake root
    std::optional<int> com;
  } cases[] = {
      {"dev/ttyUSB0", 33},
      {"dev/kst90-adapter", 33},  // the udev rule's link
      {"dev/../dev/ttyS0", 1},
      {"dev/ttyS1", 2},  // no UART, but rule 3 names it
      {"dev/pts/3", 7},  // through the com-dir link
      {"com/COM7", 7},
      {"dev/ttyUSB5", std::nullopt},        // not there
      {"elsewhere/ttyUSB0", std::nullopt},  // a tty's name, not the tty
      {"dev/pts", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(system.ComForDevicePath((root_ / c.path).string()), c.com) << c.path;
  }
  // A link that takes COM2 means /dev/ttyS1 no longer opens as COM2; a com
  // dir others may write names nothing.
  fs::create_symlink(root_ / "dev/pts/3", root_ / "com/COM2");
  EXPECT_EQ(system.ComForDevicePath((root_ / "dev/ttyS1").string()), std::nullopt);
  fs::permissions(root_ / "com", fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(system.ComForDevicePath((root_ / "dev/pts/3").string()), std::nullopt);
  EXPECT_EQ(system.ComForDevicePath((root_ / "dev/ttyUSB0").string()), 33);
}

}  // namespace
