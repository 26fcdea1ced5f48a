#pragma once
// The file --trace writes to. It is appended to (created when missing), so
// an earlier trace is never lost, and it is opened only once the command
// line has been checked. A symbolic link, anything but a regular file (a
// FIFO would hold start-up) and the update history itself are refused.

#include <memory>
#include <ostream>
#include <string>

struct TraceFile {
  std::unique_ptr<std::ostream> stream;  // null when refused
  std::string error;                     // why it was refused: "it is a symbolic link"
};

// history: the update history's path, empty when there is none.
TraceFile OpenTraceFile(const std::string& path, const std::string& history);
