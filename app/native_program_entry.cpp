// The program on the platform's own serial ports, clock, port map and
// system services.
#include "app/program_entry.h"
#include "platform/native_clock.h"
#include "platform/native_port_map.h"
#include "platform/native_serial.h"
#include "platform/native_system_services.h"

int ProgramEntry(int argc, const char* const* argv, const EntryPoint& entry) {
  const auto clock = platform::CreateNativeClock();
  const auto serial = platform::CreateNativeSerial();
  const auto port_map = platform::CreateNativePortMap();
  const auto system = platform::CreateNativeSystemServices();
  platform::Services services{*serial, *clock, *port_map, *system};
  return ProgramEntry(argc, argv, entry, services, *clock,
                      [] { return platform::CreateNativeSerial(); });
}
