// A planted fault, loaded with LD_PRELOAD into the program by one vm test
// only: every line setting the program gives the kernel goes without
// parity (8N1 where it asked for 8E1), as a port set up wrongly would. The
// test proves that QEMU's trace, not the simulated device, catches it.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <dlfcn.h>
#include <errno.h>

#include <cstdarg>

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
  if (request == TCSETS2 && argument != nullptr) {
    termios2 without_parity = *static_cast<const termios2*>(argument);
    without_parity.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    return next(fd, request, &without_parity);
  }
  return next(fd, request, argument);
}
