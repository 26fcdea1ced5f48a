// The bench of devices: each leave switches the device off for the swap
// time, then the next serial number powers on with the first one's version;
// the last one stays off.

#include "simulator/unit_swap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using sim::LoaderDevice;

std::uint32_t SerialNumber(const LoaderDevice& device) {
  std::uint32_t serial = 0;
  for (std::size_t i = 0; i < 4; ++i)
    serial |= static_cast<std::uint32_t>(device.data()[sim::kSerialNumberAddress + i]) << (8 * i);
  return serial;
}

TEST(UnitSwapTest, EachLeaveSwapsInTheNextDeviceUntilTheBenchIsServed) {
  LoaderDevice device({.serial_number = 412345678, .version_minor = 3});
  std::vector<std::uint32_t> left;
  sim::UnitSwapper bench(device, {.units = 2, .swap_time = 5000ms},
                         [&](const LoaderDevice& d, std::size_t unit) {
                           EXPECT_EQ(unit, left.size() + 1);
                           left.push_back(SerialNumber(d));
                         });
  const auto wake = [&](std::chrono::milliseconds now) {
    bench.Update(now);
    const auto answer = device.Receive(sim::kWakeUp);
    bench.Update(now);
    return answer == std::vector<std::uint8_t>{sim::kReady};
  };
  const auto leave = [&](std::chrono::milliseconds now) {
    device.Receive(sim::kLeave);
    bench.Update(now);
  };

  ASSERT_TRUE(wake(0ms));
  device.SetDataByte(sim::kVersionMinorAddress, 5);  // as an update leaves it
  leave(1000ms);
  EXPECT_EQ(left, std::vector<std::uint32_t>{412345678});
  EXPECT_FALSE(wake(2000ms));
  EXPECT_FALSE(wake(5999ms));
  ASSERT_TRUE(wake(6000ms));
  EXPECT_EQ(SerialNumber(device), 412345679U);
  EXPECT_EQ(device.data()[sim::kVersionMinorAddress], 3);  // the old version again
  EXPECT_EQ(bench.Unit(), 2U);

  leave(7000ms);
  EXPECT_EQ(left, (std::vector<std::uint32_t>{412345678, 412345679}));
  EXPECT_FALSE(wake(60000ms));  // the bench is served: the last one stays off
}

}  // namespace
