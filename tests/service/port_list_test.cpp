// The table --list-ports prints: aligned columns under a head line, the
// path last and made printable, and the adapter advice only without the
// adapter.
#include "service/port_list.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/memory_port_map.h"
#include "platform/serial_api.h"
#include "testkit/fake_system_services.h"

namespace {

struct Listing {
  int status;
  std::string text;
};

// Each call writes into a fresh stream, so two calls on the same map never run their texts
// together.
Listing Print(platform::MemoryPortMap& map, kst_test::FakeSystemServices& system) {
  std::ostringstream out;
  const int status = PrintPortList(map, system, out);
  return {status, out.str()};
}

TEST(PortListTest, OneAlignedLinePerPortInTheMapsOrder) {
  platform::MemoryPortMap map;
  map.Set({{"\\Device\\Serial0", "COM1"},
           {"\\Device\\Silabser0", "COM33"},
           {"\\Device\\Attached7", "COM7"}});
  kst_test::FakeSystemServices system;
  // The advice is set but must not appear, because COM33 carries USB ids and so counts as the
  // adapter; advised_errors staying empty shows no advice was asked for.
  system.port_advice = "plug the adapter in";
  system.port_details["COM1"] = {"/dev/ttyS0", std::nullopt};
  // USB ids print as four lowercase hex digits under Vendor and Product; a port without them gets
  // "no" and a dash in each.
  system.port_details["COM33"] = {"/dev/ttyUSB0", platform::UsbIds{0x10c4, 0xea60}};
  // The space is kept, but the escape byte comes out as the four characters \x1B, so a path can
  // never send a control sequence to the terminal.
  system.port_details["COM7"] = {"/tmp/my pts\x1b[2J", std::nullopt};
  const Listing listing = Print(map, system);
  EXPECT_EQ(listing.status, 0);
  // Each column is as wide as its widest cell plus two spaces: COM33 is 5 wide, so "Port" is
  // padded to 7, and "Adapter" (7) to 9.
  EXPECT_EQ(listing.text,
            "Port   Adapter  Vendor  Product  Path\n"
            "COM1   no       -       -        /dev/ttyS0\n"
            "COM33  yes      10c4    ea60     /dev/ttyUSB0\n"
            "COM7   no       -       -        /tmp/my pts\\x1B[2J\n");
  EXPECT_TRUE(system.advised_errors.empty());
}

TEST(PortListTest, WithoutTheAdapterTheAdviceFollowsAfterAnEmptyLine) {
  platform::MemoryPortMap map;
  kst_test::FakeSystemServices system;
  system.port_advice = "plug the adapter in";
  // An empty map prints no head line, only the sentence, then the empty line and the advice.
  EXPECT_EQ(Print(map, system).text, "No serial port.\n\nplug the adapter in\n");
  // COM12 has no entry in port_details, so its path column falls back to the device name the map
  // holds.
  map.Set({{"\\Device\\VCP0", "COM12"}});
  EXPECT_EQ(Print(map, system).text,
            "Port   Adapter  Vendor  Product  Path\n"
            "COM12  no       -       -        \\Device\\VCP0\n"
            "\nplug the adapter in\n");
  // Each printing that gave the advice asked for it once, with kErrorFileNotFound, so two
  // printings leave two entries.
  EXPECT_EQ(system.advised_errors, (std::vector<std::uint32_t>{platform::kErrorFileNotFound,
                                                               platform::kErrorFileNotFound}));
  // Nothing to say: no empty line either.
  system.port_advice.clear();
  EXPECT_EQ(Print(map, system).text.back(), '\n');
  EXPECT_EQ(Print(map, system).text.find("\n\n"), std::string::npos);
}

TEST(PortListTest, AMapThatCannotBeReadIsStatusTwo) {
  platform::MemoryPortMap map;
  // With the key gone the map cannot be read: one line of text, no table, and status 2.
  map.RemoveKey();
  kst_test::FakeSystemServices system;
  const Listing listing = Print(map, system);
  EXPECT_EQ(listing.status, 2);
  EXPECT_EQ(listing.text, "cannot read the serial-port map\n");
}

}  // namespace
