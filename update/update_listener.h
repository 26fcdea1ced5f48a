#pragma once
// Who follows an update as the engine runs it: the window's screens, the
// terminal's and a batch's lines, the history. Every call comes from the
// thread that steps the engine, in the order the update goes; the records
// are passed by const reference so that they can grow without touching the
// listeners.

#include <cstdint>

#include "update/outcome.h"

// The stages of the device check, in their order (the wizard's SubStep).
namespace check_stage {
inline constexpr std::int32_t kIdentity = 0;
inline constexpr std::int32_t kVariant = 1;  // and, when it is good, the serial number
inline constexpr std::int32_t kSerialNumber = 2;
inline constexpr std::int32_t kVersion = 3;
inline constexpr std::int32_t kStartProgramming = 4;
}  // namespace check_stage

class UpdateListener {
 public:
  virtual ~UpdateListener() = default;
  // The power-on wait has begun.
  virtual void Started(const AttemptStart& /*start*/) {}
  // A wake-up attempt was made, the ticks'th of kPowerOnTicks; answered:
  // the loader answered it.
  virtual void PowerOnTick(std::int32_t /*ticks*/, bool /*answered*/) {}
  // A stage of the device check (check_stage::) has read what it reads
  // (the engine's Reading()); passed false: the attempt ends next.
  virtual void CheckStageDone(std::int32_t /*stage*/, bool /*passed*/) {}
  // The device check read the device and let it through.
  virtual void DeviceAccepted(const DeviceReading& /*reading*/) {}
  virtual void ProgrammingStarted(const ProgrammingStart& /*start*/) {}
  // Image row `done` (from 0) of `rows` is about to be sent.
  virtual void RowStarting(std::int32_t /*done*/, std::int32_t /*rows*/) {}
  // Once per attempt, with what it read and the state it left the link in.
  virtual void Ended(const AttemptEnd& /*end*/) {}
};
