/*
 * Error lines are written under errors_lock_, so lines from ports' threads never interleave, and
 * each is flushed at once.
 */
#include "service/ports_shared.h"

#include <sstream>

void PortsShared::Say(const std::string& line) {
  const std::lock_guard<std::mutex> guard(errors_lock_);
  errors_ << line << "\n" << std::flush;
}

void PortsShared::SayOnce(const std::string& lines) {
  if (lines.empty()) return;
  const std::lock_guard<std::mutex> guard(errors_lock_);
  std::istringstream each(lines);
  for (std::string line; std::getline(each, line);) {
    // Only SayOnce fills told_, so a line that Say wrote is not remembered here.
    if (told_.insert(line).second) errors_ << line << "\n";
  }
  errors_ << std::flush;
}
