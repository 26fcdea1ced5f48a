#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/owned_file_stream.h"
#include "platform/trace_file.h"

namespace {

// A descriptor it owns; a write tells whether all of it went out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool Write(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

TraceFile OpenTraceFile(const std::string& path, const std::string& history) {
  // Non-blocking, so that a FIFO with no reader cannot hold the open.
  const int fd =
      ::open(path.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    // ENXIO: a FIFO nobody reads, or a device that is not there.
    return {nullptr, errno == ELOOP   ? "it is a symbolic link"
                     : errno == ENXIO ? "it is not a regular file"
                                      : std::strerror(errno)};
  }
  struct stat file {};
  struct stat history_file {};
  std::string error;
  if (::fstat(fd, &file) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(file.st_mode)) {
    error = "it is not a regular file";
  } else if (!history.empty() && ::stat(history.c_str(), &history_file) == 0 &&
             history_file.st_dev == file.st_dev && history_file.st_ino == file.st_ino) {
    error = "it is the update history";
  } else if (::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0) {
    error = std::strerror(errno);
  }
  if (!error.empty()) {
    ::close(fd);
    return {nullptr, error};
  }
  return {std::make_unique<platform::OwnedFileStream<Descriptor>>(fd), {}};
}
