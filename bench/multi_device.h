#pragma once
// The multi-device run: the same devices updated one alone, then several at
// once from one program (--port given for each), in real time against
// kst90-sim; the batch's time against one device's, and every device's
// memories against its HEX file.

#include <string>
#include <vector>

#include "bench/sim_adapter.h"

namespace bench {

struct ManyDevices {
  SimulatedBench bench;
  int devices = 4;
};

// Prints one table; false when a device was not updated or holds other memories.
bool MeasureManyDevices(const ManyDevices& run);

}  // namespace bench
