// Loaded into Wine with LD_PRELOAD by the serial tests only. A
// pseudo-terminal cannot carry parity: the kernel clears PARENB, and a later
// tcsetattr asking for it again reports EINVAL although everything else was
// applied. Wine turns that into a failed SetCommState. This accepts exactly
// that case and passes every other result through unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <cstring>

namespace {

using TcsetattrFunction = int (*)(int, int, const struct termios*);

// Unix 98 pseudo-terminal slaves have majors 136 to 143.
bool IsPtySlave(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned int device_major = major(st.st_rdev);
  return device_major >= 136 && device_major <= 143;
}

// True when the terminal holds every requested setting except PARENB.
bool OnlyParityDropped(int fd, const struct termios& requested) {
  if ((requested.c_cflag & PARENB) == 0) return false;
  struct termios actual {};
  if (tcgetattr(fd, &actual) != 0) return false;
  if ((actual.c_cflag & PARENB) != 0) return false;
  struct termios expected = requested;
  expected.c_cflag &= ~static_cast<tcflag_t>(PARENB);
  return expected.c_iflag == actual.c_iflag && expected.c_oflag == actual.c_oflag &&
         expected.c_cflag == actual.c_cflag && expected.c_lflag == actual.c_lflag &&
         std::memcmp(expected.c_cc, actual.c_cc, sizeof expected.c_cc) == 0 &&
         cfgetispeed(&expected) == cfgetispeed(&actual) &&
         cfgetospeed(&expected) == cfgetospeed(&actual);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tcsetattr(int fd, int action,
                                                                const struct termios* settings) {
  static const auto next = reinterpret_cast<TcsetattrFunction>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const int result = next(fd, action, settings);
  if (result != 0 && errno == EINVAL && settings != nullptr && IsPtySlave(fd) &&
      OnlyParityDropped(fd, *settings)) {
    return 0;
  }
  return result;
}
