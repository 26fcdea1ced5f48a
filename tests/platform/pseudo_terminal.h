#pragma once
// A pseudo-terminal held open for a test: a real terminal device for a
// COM-folder link to lead to, where the fake machines' other devices are
// plain files.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace kst_test {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The slave's /dev/pts path; empty when none could be had.
  const std::string& Path() const { return slave_ >= 0 ? path_ : kNone; }

 private:
  inline static const std::string kNone;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace kst_test
