/*
 * Drives the bench from repeated Update calls: it notes when the loader on the line wakes, and
 * once it sleeps again reports the unit, silences it and schedules the next; at that time the
 * device is rebuilt in place.
 */
#include "simulator/unit_swap.h"

#include <utility>

namespace sim {

UnitSwapper::UnitSwapper(LoaderDevice& device, UnitSwapPlan plan, Left left)
    : device_(device),
      first_(device.config()),
      faults_(device.faults()),
      plan_(plan),
      left_(std::move(left)) {}

bool UnitSwapper::Update(std::chrono::milliseconds now) {
  if (switched_on_at_) {
    if (now < *switched_on_at_) return false;
    switched_on_at_.reset();
    DeviceConfig next = first_;
    // Before the increment unit_ counts units so far, so the second unit gets the first's serial
    // number plus 1.
    next.serial_number = first_.serial_number + static_cast<std::uint32_t>(unit_);
    device_ = LoaderDevice(next);
    device_.faults() = faults_;
    ++unit_;
    woken_ = false;
    return true;
  }
  if (over_) return false;
  // Only the leave puts an awake loader back to sleep.
  if (device_.Awake()) woken_ = true;
  if (!woken_ || device_.Awake()) return false;
  left_(device_, unit_);
  device_.faults().silent = true;  // switched off
  if (unit_ >= plan_.units) {
    over_ = true;
  } else {
    switched_on_at_ = now + plan_.swap_time;
  }
  return false;
}

}  // namespace sim
