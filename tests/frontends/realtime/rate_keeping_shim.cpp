// Loaded with LD_PRELOAD into the program by the tests of a driver that
// keeps 9600: a pseudo-terminal slave then behaves as an adapter whose
// driver cannot do any other rate, keeps 9600 and reports success, as some
// Linux serial drivers do. This part takes the kernel's termios2 requests
// (the Linux build); rate_keeping_termios.cpp takes tcsetattr (Wine). Every
// other call passes through unchanged.
#include <asm/termbits.h>
#include <dlfcn.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdarg>

#include "tests/frontends/realtime/rate_keeping_shim.h"

namespace {

using IoctlFunction = int (*)(int, unsigned long, void*);

}  // namespace

extern "C" __attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) {
  static const auto next = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (request == TCSETS2 && argument != nullptr && kst_test::IsPtySlave(fd)) {
    termios2 kept = *static_cast<const termios2*>(argument);
    kept.c_ispeed = 9600;
    kept.c_ospeed = 9600;
    return next(fd, request, &kept);
  }
  return next(fd, request, argument);
}
