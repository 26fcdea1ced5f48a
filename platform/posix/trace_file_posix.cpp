#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <streambuf>

#include "platform/trace_file.h"

namespace {

// Buffered writes to a descriptor it owns; a write that fails puts the
// stream in error, so the program can tell the trace is not whole.
class DescriptorBuffer final : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~DescriptorBuffer() override {
    sync();
    ::close(fd_);
  }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 private:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

  bool Drain() {
    const char* from = pbase();
    while (from < pptr()) {
      const ssize_t written = ::write(fd_, from, static_cast<std::size_t>(pptr() - from));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      from += written;
    }
    const bool whole = from == pptr();
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return whole;
  }

  int fd_;
  std::array<char, 4096> buffer_{};
};

class DescriptorStream final : public std::ostream {
 public:
  explicit DescriptorStream(int fd) : std::ostream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

 private:
  DescriptorBuffer buffer_;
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
  return {std::make_unique<DescriptorStream>(fd), {}};
}
