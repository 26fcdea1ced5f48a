/*
 * Carries out the durable file operations with Win32 calls. Each write is flushed with
 * FlushFileBuffers before returning, and a replacement goes through MoveFileExA with
 * write-through. Every handle is opened with read, write and delete sharing, so an open handle
 * does not stop other readers, appenders or the rename. FileLock locks a single byte at offset 0
 * with LockFileEx, and closing the handle releases it.
 */
#include <windows.h>

#include "service/durable_file.h"

namespace durable {

namespace {

HANDLE Open(const std::string& path, DWORD access, DWORD disposition) {
  // The share flags let other handles read, write and rename the file while this one is open.
  return ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteWhole(HANDLE file, std::string_view text) {
  DWORD written = 0;
  // A single WriteFile call: anything less than the full size counts as failure.
  return ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
         written == text.size();
}

}  // namespace

bool AppendSynced(const std::string& path, std::string_view text) {
  // Appending only: the system puts every write at the end as one piece.
  const HANDLE file = Open(path, FILE_APPEND_DATA, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return false;
  // A full disk may take part of it: a torn line, which readers skip.
  bool ok = WriteWhole(file, text);
  // The flush and the close run even after a failed write, so the handle is always closed.
  ok = ::FlushFileBuffers(file) != 0 && ok;
  return ::CloseHandle(file) != 0 && ok;
}

bool ReplaceSynced(const std::string& path, std::string_view text) {
  const std::string beside = path + ".new";
  // CREATE_ALWAYS overwrites a .new file that is already there.
  const HANDLE file = Open(beside, GENERIC_WRITE, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteWhole(file, text);
  ok = ::FlushFileBuffers(file) != 0 && ok;
  ok = ::CloseHandle(file) != 0 && ok;
  ok = ok && ::MoveFileExA(beside.c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  // On failure the .new file is removed, leaving the old content in place.
  if (!ok) ::DeleteFileA(beside.c_str());
  return ok;
}

std::optional<std::string> ReadAt(const std::string& path, std::uint64_t offset,
                                  std::uint32_t max) {
  const HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A missing file or folder reads as empty text; other errors give nothing.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string();
    return {};
  }
  std::string text(max, '\0');
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD read = 0;
  // A single read of up to max bytes; read comes back smaller at the end of the file and 0 past
  // it.
  const bool ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0 &&
                  ::ReadFile(file, text.data(), max, &read, nullptr) != 0;
  ::CloseHandle(file);
  if (!ok) return {};
  text.resize(read);
  return text;
}

std::optional<std::uint64_t> SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) == 0) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
    return {};
  }
  // Joins the two 32-bit halves; high 1 and low 16 give 4294967312.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool Truncate(const std::string& path, std::uint64_t size) {
  const HANDLE file = Open(path, GENERIC_WRITE, OPEN_EXISTING);
  // A missing file cut to size 0 counts as done.
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND && size == 0;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile puts the end of the file where the pointer was moved, at size.
  bool ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0 && ::SetEndOfFile(file) != 0;
  ok = ::FlushFileBuffers(file) != 0 && ok;
  return ::CloseHandle(file) != 0 && ok;
}

FileLock::FileLock(const std::string& path, Kind kind) {
  const HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(file);
  // Flags 0 ask for a shared lock that waits. LOCKFILE_FAIL_IMMEDIATELY makes the exclusive
  // request return at once when the byte is held.
  const DWORD flags = kind == Kind::Shared ? 0
                      : kind == Kind::Exclusive
                          ? LOCKFILE_EXCLUSIVE_LOCK
                          : LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED at{};
  // The zeroed OVERLAPPED sets offset 0, and the length is 1 byte, so every FileLock on a path
  // contends for the same byte.
  held_ = ::LockFileEx(file, flags, 0, 1, 0, &at) != 0;
}

FileLock::~FileLock() {
  // Closing lets the lock go.
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace durable
