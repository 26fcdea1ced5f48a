// The tcsetattr half of the rate-keeping shim (see rate_keeping_shim.cpp):
// Wine sets a serial port's rate through it.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <cerrno>

#include "tests/frontends/realtime/rate_keeping_shim.h"

namespace kst_test {

// A descriptor that fstat cannot read, or that is not a character device, counts as no slave, so
// its calls pass through unchanged.
bool IsPtySlave(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned int device_major = major(st.st_rdev);
  // The range is inclusive: a major of 136 or 143 matches, 144 does not.
  return device_major >= 136 && device_major <= 143;
}

}  // namespace kst_test

namespace {

using TcsetattrFunction = int (*)(int, int, const struct termios*);

}  // namespace

extern "C" __attribute__((visibility("default"))) int tcsetattr(int fd, int action,
                                                                const struct termios* settings) {
  // Resolved once on first call; RTLD_NEXT finds the next tcsetattr in lookup order, skipping this
  // one.
  static const auto next = reinterpret_cast<TcsetattrFunction>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  // Null settings are passed on as given rather than read.
  if (settings == nullptr || !kst_test::IsPtySlave(fd)) return next(fd, action, settings);
  // Works on a copy, so the caller's struct keeps the rate it asked for while every other field
  // goes through as set.
  struct termios kept = *settings;
  cfsetispeed(&kept, B9600);
  cfsetospeed(&kept, B9600);
  // The real call's result is returned, so a requested rate change still reports success.
  return next(fd, action, &kept);
}
