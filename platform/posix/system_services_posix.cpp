#include "platform/posix/system_services_posix.h"

#include "platform/native_system_services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/posix/port_details_linux.h"
#include "platform/posix/port_diagnosis.h"

namespace platform::posix {

namespace {

std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

class FileStream final : public ReadStream {
 public:
  explicit FileStream(int fd) : fd_(fd) {}
  ~FileStream() override { ::close(fd_); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::uint32_t Read(void* buffer, std::uint32_t size) override {
    auto* bytes = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd_, bytes + done, size - done);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        return 0;
      }
      done += static_cast<std::uint32_t>(got);
    }
    return done;
  }

 private:
  int fd_;
};

}  // namespace

std::uint32_t PosixSystemServices::GetWindowsDirectoryA(char* buffer, std::uint32_t size) {
  std::string directory;
  if (const char* dir = NonEmptyEnv("KST90_WINDOWS_DIR")) {
    directory = dir;
  } else if (const char* prefix = NonEmptyEnv("WINEPREFIX")) {
    directory = std::string(prefix) + "/drive_c/windows";
  } else if (const char* home = NonEmptyEnv("HOME")) {
    directory = std::string(home) + "/.wine/drive_c/windows";
  } else {
    return 0;
  }
  const auto length = static_cast<std::uint32_t>(directory.size());
  if (length + 1 > size) return length + 1;
  std::memcpy(buffer, directory.c_str(), length + 1);
  return length;
}

bool PosixSystemServices::FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixSystemServices::PathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(NativePath(path).c_str(), &info) == 0;
}

std::unique_ptr<ReadStream> PosixSystemServices::OpenRead(const std::string& path) {
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0) return std::make_unique<FileStream>(fd);
  if (fd >= 0) ::close(fd);
  throw FileOpenError("Impossible d'ouvrir le fichier " + path);
}

void PosixSystemServices::OpenUrl(const std::string& url) {
  // Everything the children need is made before fork.
  char program[] = "xdg-open";
  std::string argument = url;
  char* argv[] = {program, argument.data(), nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    // The grandchild runs the handler and is adopted by init, so nobody
    // waits for the browser and no zombie is left.
    if (::fork() == 0) {
      ::execvp(program, argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string PosixSystemServices::UserDataDirectory() {
  if (const char* data = NonEmptyEnv("XDG_DATA_HOME")) return data;
  if (const char* home = NonEmptyEnv("HOME")) return std::string(home) + "/.local/share";
  return {};
}

AppendResult PosixSystemServices::AppendToFile(const std::string& path, const std::string& text,
                                               const std::string& head) {
  const std::string native = NativePath(path);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(native).parent_path(), error);
  const int fd = ::open(native.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return AppendResult::Failed;
  // Held until close: another program's append between the look at the
  // file's end and the write would otherwise get a line end of its own
  // (an empty line) or a second head line. A file system without locks
  // still gets the line. Tried again and again rather than waited for: a
  // blocking flock outlasts Ctrl-C (its handler restarts it) and a reader
  // that never lets go.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_wait_ms_);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
    if (std::chrono::steady_clock::now() >= give_up) {
      ::close(fd);
      return AppendResult::Locked;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  struct stat before {};
  char last = '\n';
  if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) ||
      (before.st_size > 0 && ::pread(fd, &last, 1, before.st_size - 1) != 1)) {
    ::close(fd);
    return AppendResult::Failed;
  }
  const std::string whole = (before.st_size == 0 ? head : last != '\n' ? "\n" : "") + text;
  ssize_t written = -1;
  do {
    written = ::write(fd, whole.data(), whole.size());
  } while (written < 0 && errno == EINTR);
  if (written > 0 && written != static_cast<ssize_t>(whole.size())) {
    // A full disk took part of it: take that part back unless another
    // program has appended since.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat after {};
    if (end > 0 && ::fstat(fd, &after) == 0 && after.st_size == end) {
      static_cast<void>(::ftruncate(fd, end - written));
    }
  }
  const bool closed = ::close(fd) == 0;
  return closed && written == static_cast<ssize_t>(whole.size()) ? AppendResult::Written
                                                                 : AppendResult::Failed;
}

std::string PosixSystemServices::PortAdvice(int port, std::uint32_t error, std::int32_t language) {
  return DiagnosePort(port, error, DiagnosisRoots{Roots()}, language);
}

PortDetails PosixSystemServices::DescribePort(const SerialPortMapValue& value) {
  return DescribeLinuxPort(value, Roots());
}

std::optional<int> PosixSystemServices::ComForDevicePath(const std::string& path) {
  return posix::ComForDevicePath(path, Roots());
}

std::string PosixSystemServices::ComFolderRefusal() {
  return ComDirRefusal(Roots().com_dir);
}

}  // namespace platform::posix

namespace platform {

std::unique_ptr<SystemServices> CreateNativeSystemServices() {
  return std::make_unique<posix::PosixSystemServices>();
}

}  // namespace platform
