#pragma once
// A bench of devices on one line, one after another, as a production
// station sees them: once the loader is told to leave, the device is
// switched off for the swap time, and then the next one (the next serial
// number, the first one's firmware version and faults) is switched on, until
// the bench has served its units; the last one stays off.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "simulator/loader_device.h"

namespace sim {

struct UnitSwapPlan {
  std::size_t units = 1;  // devices in all
  std::chrono::milliseconds swap_time{5000};
};

class UnitSwapper {
 public:
  // unit, from 1: the device that was just told to leave, as it left.
  using Left = std::function<void(const LoaderDevice& device, std::size_t unit)>;

  // device: the one on the line, replaced in place by each next one.
  UnitSwapper(LoaderDevice& device, UnitSwapPlan plan, Left left);

  // After every byte the device received, and whenever time passes; now on
  // any steady scale, the same on every call. Returns true when another
  // device was switched on.
  bool Update(std::chrono::milliseconds now);

  std::size_t Unit() const { return unit_; }  // the one on the line, or the last, from 1

 private:
  LoaderDevice& device_;
  const DeviceConfig first_;
  const Faults faults_;
  const UnitSwapPlan plan_;
  Left left_;
  std::size_t unit_ = 1;
  bool woken_ = false;  // the loader on the line has answered a wake-up
  bool over_ = false;   // the last unit has left
  std::optional<std::chrono::milliseconds> switched_on_at_;
};

}  // namespace sim
