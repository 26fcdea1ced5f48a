#pragma once
// --list-ports: every serial port the program sees, for a script as much as
// for a technician. A head line, then a line per port in the port map's
// order: its COM name, whether it is the maker's adapter, the USB vendor and
// product ids ("-" where there are none) and, last because it may hold
// spaces, where the system keeps it. Columns are aligned with spaces.
// Without the maker's adapter, the system's advice on it follows after an
// empty line, so a script reads the table up to the first empty line.
// Returns 0, or 2 when the port map cannot be read.

#include <ostream>

#include "platform/serial_port_map.h"
#include "platform/system_services.h"

int PrintPortList(platform::SerialPortMap& map, platform::SystemServices& system,
                  std::ostream& out);
