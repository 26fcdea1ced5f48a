#pragma once
// A station's shift in real time: kst90-sim benches of devices (--units,
// --swap-time), one per port, and the program with --station on them all
// until every device has been through; units per hour for one port and for
// more at once, the program's CPU time per unit, and every unit's memories
// against its HEX file.

#include <string>
#include <vector>

#include "bench/sim_adapter.h"

namespace bench {

struct StationShift {
  SimulatedBench bench;
  std::vector<int> port_counts{1, 4, 8};  // a shift for each, the first the reference
  int units = 3;                          // devices on each port
  int swap_ms = 5000;                     // from one device's leave to the next one's power-on
  // Not empty: the largest shift again with the history on, without and
  // with --receipts-to this URI, their units per hour compared.
  std::string receipts_to{};
};

// Prints one table; false when a unit was not updated or holds other memories.
bool MeasureStationShifts(const StationShift& run);

}  // namespace bench
