// The Windows program's entry, command line and all, with a simulated
// device on COM4 in process (posing as the maker's adapter) instead of the
// machine's ports:
//   program_on_simulator <serial number>/<major>.<minor> [program options]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "app/windows_entry.h"
#include "platform/native_clock.h"
#include "testkit/simulated_machine.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  std::vector<std::string> words = CommandLineWords();
  unsigned long serial_number = 0;
  unsigned major = 0;
  unsigned minor = 0;
  if (words.size() < 2 ||
      std::sscanf(words[1].c_str(), "%lu/%u.%u", &serial_number, &major, &minor) != 3) {
    return 100;
  }
  words.erase(words.begin() + 1);

  kst_test::SimulatedMachine machine;
  sim::DeviceConfig device;
  device.serial_number = static_cast<std::uint32_t>(serial_number);
  device.version_major = static_cast<std::uint8_t>(major);
  device.version_minor = static_cast<std::uint8_t>(minor);
  machine.AddDeviceOnAdapter(device);
  // The device lives in virtual time; the window, its timers and the driver in real time.
  const auto front_end_clock = platform::CreateNativeClock();

  const std::vector<const char*> argv = ArgumentPointers(words);
  return ProgramEntry(static_cast<int>(words.size()), argv.data(), WindowsEntryPoint(),
                      machine.services, *front_end_clock);
}
