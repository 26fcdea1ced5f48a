#pragma once
// What an update is asked to do with the device, read once from the command
// line and handed to the engine through the wizard or the service tools.
// How the run is shown and answered (language, --yes, --trace) is the front
// ends' own.

#include <cstdint>

struct UpdateOptions {
  std::int32_t port = 0;              // --port: COM number to start the update on; 0 for none
  std::int32_t programming_rate = 0;  // --fast, --baud: a loader's rate; 0 for 9600 in ticks
  bool reinstall = false;             // --reinstall: a device with this version may be updated
  // --verify: every data byte the image wrote read back before the stamp,
  // and the stamp read back after it.
  bool verify = false;
  // A port that cannot be opened ends the power-on wait at once, for the
  // front ends that can name the cause; the window waits, as it always has.
  bool end_wait_on_port_failure = false;
  // Each command with its arguments in one write (link/Com_p04.h): asked
  // with a faster rate, where a write per byte costs more than the line,
  // and by the station; the documented rate keeps a write per byte.
  bool whole_commands = false;
};
