/*
 * Opens the --trace file on Windows for appending and checks it before anything is written. The
 * handle must be a disk file that is neither a folder nor a reparse point, and it must not be the
 * update history. Files are compared by volume serial and file index, so another path to the
 * history is caught as well. A refused handle is closed and the reason is returned; an accepted
 * handle is owned by the returned stream.
 */
#include <windows.h>

#include <cstddef>

#include "platform/owned_file_stream.h"
#include "platform/trace_file.h"

namespace {

// A file handle it owns; a write tells whether all of it went out.
class Handle {
 public:
  explicit Handle(HANDLE file) : file_(file) {}
  ~Handle() { CloseHandle(file_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool Write(const char* data, std::size_t size) {
    const auto length = static_cast<DWORD>(size);
    DWORD written = 0;
    // A short write counts as a failure, so the stream can tell that not all of the text went out.
    return WriteFile(file_, data, length, &written, nullptr) != 0 && written == length;
  }

 private:
  HANDLE file_;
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
  // Because the file was opened with FILE_FLAG_OPEN_REPARSE_POINT, a symbolic link shows its own
  // reparse attribute here and is refused.
  if (GetFileType(file) != FILE_TYPE_DISK || !Identity(file, info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    error = "it is not a regular file";
  } else if (!history.empty()) {
    // The history is opened only to read its attributes, and with every share mode, so a program
    // that holds it does not block the check; if it cannot be opened, the trace is accepted.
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
  return {std::make_unique<platform::OwnedFileStream<Handle>>(file), {}};
}
