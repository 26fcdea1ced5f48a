#pragma once
// A machine in process and on virtual time: the simulated serial ports,
// an in-memory port map and fake system services, wired into the services
// the program is written against. ListAdapter() shows a serial port COM1
// and the maker's adapter on COM4; AddDeviceOnAdapter() also puts a device
// behind the adapter.

#include "platform/memory_port_map.h"
#include "platform/services.h"
#include "platform/virtual_clock.h"
#include "simulator/simulated_serial.h"
#include "testkit/fake_system_services.h"

namespace kst_test {

struct SimulatedMachine {
  static constexpr int kAdapterCom = 4;

  platform::VirtualClock clock;
  sim::SimulatedSerial serial{clock};
  platform::MemoryPortMap port_map;
  FakeSystemServices system;
  platform::Services services{serial, clock, port_map, system};

  void ListAdapter();
  sim::LoaderDevice& AddDeviceOnAdapter(const sim::DeviceConfig& config = {});
};

}  // namespace kst_test
