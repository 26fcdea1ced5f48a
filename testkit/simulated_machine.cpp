/*
 * Fills the port map with the adapter and puts simulated devices behind it.
 */
#include "testkit/simulated_machine.h"

namespace kst_test {

void SimulatedMachine::ListAdapter() {
  // COM4 must stay equal to kAdapterCom, the port AddDeviceOnAdapter puts devices on.
  port_map.Set({{"\\Device\\Serial0", "COM1"}, {"\\Device\\Silabser0", "COM4"}});
}

sim::LoaderDevice& SimulatedMachine::AddDeviceOnAdapter(const sim::DeviceConfig& config) {
  ListAdapter();
  return serial.AddDevice(kAdapterCom, config);
}

}  // namespace kst_test
