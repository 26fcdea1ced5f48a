#pragma once
// One whole update of one device, without a window: the engine's stages
// paced as the wizard's timer paces them (a power-on tick every 2250 ms, a
// check stage every 200 ms, a row every 100 ms, or rows back to back at
// another line rate), then the session ended as the wizard ends it. Each
// port of a batch runs one, on its own thread.

#include <cstdint>
#include <functional>

#include "link/Com_p04.h"
#include "platform/clock.h"
#include "update/outcome.h"
#include "update/update_options.h"

// What the run tells as it goes; every call comes from the run's thread.
class RunListener {
 public:
  virtual ~RunListener() = default;
  virtual void Started(const AttemptStart& /*start*/) {}
  virtual void PowerOnWait(double /*seconds_left*/) {}
  // The device check read the device and let it through.
  virtual void DeviceAccepted(const DeviceReading& /*reading*/) {}
  virtual void ProgrammingStarted(const ProgrammingStart& /*start*/) {}
  virtual void RowsDone(std::int32_t /*done*/, std::int32_t /*rows*/) {}
  virtual void Ended(const AttemptEnd& /*end*/) {}
};

// options.port names the port; interrupted (may be empty) is asked between
// ticks and cuts the update short, the loader told to leave.
AttemptEnd RunUpdate(CP04& link, platform::Clock& clock, const UpdateOptions& options,
                     RunListener& listener, const std::function<bool()>& interrupted);
