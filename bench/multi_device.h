#pragma once
// The multi-device run: the same devices updated one alone, then several at
// once from one program (--port given for each), in real time against
// kst90-sim; the batch's time against one device's, and every device's
// memories against its HEX file.

#include <string>
#include <vector>

#include "update/firmware_images.h"

namespace bench {

struct ManyDevices {
  std::string program;
  std::string sim;
  int first_com = 60;
  int devices = 4;
  int turnaround = 1;  // ms, the adapters'
  int rate = 0;        // 0: the default mode; else --baud RATE
  int variant = 1;
  const ImageRow* image = nullptr;
};

// Prints one table; false when a device was not updated or holds other memories.
bool MeasureManyDevices(const ManyDevices& run);

}  // namespace bench
