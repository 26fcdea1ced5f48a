// Loaded with LD_PRELOAD into the program by one real-time test only: a
// pseudo-terminal slave then behaves as an adapter whose driver cannot do
// any rate but 9600, keeps 9600 and reports success, as some Linux serial
// drivers do. Every other ioctl passes through unchanged.
#include <asm/termbits.h>
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdarg>

namespace {

using IoctlFunction = int (*)(int, unsigned long, void*);

// Unix 98 pseudo-terminal slaves have majors 136 to 143.
bool IsPtySlave(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned int device_major = major(st.st_rdev);
  return device_major >= 136 && device_major <= 143;
}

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
  if (request == TCSETS2 && argument != nullptr && IsPtySlave(fd)) {
    termios2 kept = *static_cast<const termios2*>(argument);
    kept.c_ispeed = 9600;
    kept.c_ospeed = 9600;
    return next(fd, request, &kept);
  }
  return next(fd, request, argument);
}
