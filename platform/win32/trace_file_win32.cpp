#include <windows.h>

#include <array>
#include <streambuf>

#include "platform/trace_file.h"

namespace {

// Buffered writes to a file handle it owns; a write that fails puts the
// stream in error, so the program can tell the trace is not whole.
class HandleBuffer final : public std::streambuf {
 public:
  explicit HandleBuffer(HANDLE file) : file_(file) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~HandleBuffer() override {
    sync();
    CloseHandle(file_);
  }
  HandleBuffer(const HandleBuffer&) = delete;
  HandleBuffer& operator=(const HandleBuffer&) = delete;

 private:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

  bool Drain() {
    const auto size = static_cast<DWORD>(pptr() - pbase());
    DWORD written = 0;
    const bool whole =
        size == 0 || (WriteFile(file_, pbase(), size, &written, nullptr) != 0 && written == size);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return whole;
  }

  HANDLE file_;
  std::array<char, 4096> buffer_{};
};

class HandleStream final : public std::ostream {
 public:
  explicit HandleStream(HANDLE file) : std::ostream(nullptr), buffer_(file) { rdbuf(&buffer_); }

 private:
  HandleBuffer buffer_;
};

// The file's identity: its volume and its index on it.
bool Identity(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(file, &info) != 0;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

TraceFile OpenTraceFile(const std::string& path, const std::string& history) {
  // The link itself rather than what it points to; the handle is not inherited.
  const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {nullptr, "it cannot be opened for writing"};
  BY_HANDLE_FILE_INFORMATION info{};
  std::string error;
  if (GetFileType(file) != FILE_TYPE_DISK || !Identity(file, info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    error = "it is not a regular file";
  } else if (!history.empty()) {
    const HANDLE other = CreateFileA(history.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION history_info{};
    if (other != INVALID_HANDLE_VALUE) {
      if (Identity(other, history_info) && SameFile(info, history_info)) {
        error = "it is the update history";
      }
      CloseHandle(other);
    }
  }
  if (!error.empty()) {
    CloseHandle(file);
    return {nullptr, error};
  }
  return {std::make_unique<HandleStream>(file), {}};
}
