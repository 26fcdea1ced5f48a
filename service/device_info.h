#pragma once
// --info: what is on a device, and what the wizard would do with it,
// without writing anything to it. It runs the update engine with a plan
// that stops after the check: the power-on wait, at the pace of the
// power-on step (but stopping at once on a port that cannot be opened,
// naming the cause), and the device check's readings, all of them, in their
// order. The engine then ends the session as the wizard does (the loader
// back at the line's first rate, then told to leave); all of it is printed.

#include <cstdint>
#include <functional>
#include <ostream>

#include "link/serial_trace.h"
#include "platform/services.h"
#include "platform/words.h"
#include "update/update_options.h"

struct DeviceInfoOptions {
  UpdateOptions update;                        // the port, and --reinstall for the verdict
  bool live = false;                           // the countdown redrawn in place, not a line a tick
  SerialTrace* trace = nullptr;                // follows the link's operations, when there is one
  std::function<bool()> interrupted;           // the run was asked to end; may be empty
  std::int32_t language = platform::kEnglish;  // of what is printed (platform/words.h)
};

// Returns the status the wizard's attempt would end with had it gone no
// further: 0 when it would update the device, else the refusal's, the
// power-on time-out's (also for a port that could not be opened) or the
// transmission failure's; 1 (quit) when interrupted, after telling a loader
// that answered to leave.
int ShowDeviceInfo(platform::Services& services, const DeviceInfoOptions& options,
                   std::ostream& out);
