#pragma once
// --info: what is on a device, and what the wizard would do with it,
// without writing anything to it. It waits for the device to be switched
// on as the power-on step does (but stops at once on a port that cannot be
// opened, naming the cause), reads its identity, variant, serial number
// and firmware version, ends the session as the wizard does (the loader
// back at the line's first rate, then told to leave) and prints all of it.

#include <functional>
#include <ostream>

#include "link/Com_p04.h"
#include "platform/services.h"

struct DeviceInfoOptions {
  int port = 0;
  bool reinstall = false;                 // judged as the wizard run with --reinstall would
  bool live = false;                      // the countdown redrawn in place, not a line a tick
  std::function<void(CP04&)> link_ready;  // called with the link once it exists
  std::function<bool()> interrupted;      // the run was asked to end; may be empty
};

// Returns the status the wizard's attempt would end with had it gone no
// further: 0 when it would update the device, else the refusal's, the
// power-on time-out's (also for a port that could not be opened) or the
// transmission failure's; 1 (quit) when interrupted, after telling a loader
// that answered to leave.
int ShowDeviceInfo(platform::Services& services, const DeviceInfoOptions& options,
                   std::ostream& out);
