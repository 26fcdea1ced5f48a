#pragma once
// What the ports of one run (a batch, a station) share, one port at a time:
// the system's services, and the run's error lines, each said once however
// many ports or units repeat it.

#include <mutex>
#include <ostream>
#include <set>
#include <string>

#include "platform/system_services.h"

class PortsShared {
 public:
  PortsShared(platform::SystemServices& system, std::ostream& errors)
      : system_(system), errors_(errors) {}
  PortsShared(const PortsShared&) = delete;
  PortsShared& operator=(const PortsShared&) = delete;

  // call(system), no other port's call at the same time.
  template <typename Call>
  auto WithSystem(Call call) {
    const std::lock_guard<std::mutex> guard(system_lock_);
    return call(system_);
  }
  // The services themselves, for a port that holds SystemLock() across
  // its use of them.
  platform::SystemServices& System() { return system_; }
  // Held across a port's own use of the system's services (a history the
  // recorder writes itself).
  std::mutex& SystemLock() { return system_lock_; }

  // The line, said every time (the history writer's, a line a change).
  void Say(const std::string& line);
  // Each of the lines, said the first time only: a unit after a unit would
  // repeat it.
  void SayOnce(const std::string& lines);

 private:
  platform::SystemServices& system_;
  std::ostream& errors_;
  std::mutex system_lock_;
  std::mutex errors_lock_;
  std::set<std::string> told_;
};
