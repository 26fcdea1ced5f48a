#pragma once
// The few file operations the receipt queue needs, each one on the disk
// before it returns (fsync; FlushFileBuffers on Windows), on Linux and
// Windows alike. Paths are the system's own (UTF-8 on Linux, the ANSI code
// page on Windows, as the rest of the program opens files).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace durable {

// Appends text in one write, creating the file; true once it is on the disk.
bool AppendSynced(const std::string& path, std::string_view text);

// Replaces the file's content whole: written beside it, synced and renamed
// over it, so that a crash leaves the old content or the new, never a part.
bool ReplaceSynced(const std::string& path, std::string_view text);

// Up to max bytes from offset; empty at the end or for a missing file;
// nothing when the file cannot be read.
std::optional<std::string> ReadAt(const std::string& path, std::uint64_t offset, std::uint32_t max);

// The file's size, 0 for a missing file; nothing when it cannot be told.
std::optional<std::uint64_t> SizeOf(const std::string& path);

// Cuts the file to its first size bytes, synced.
bool Truncate(const std::string& path, std::uint64_t size);

// A lock on a file (created when missing), between processes and between
// threads of one process alike: shared ones wait only for an exclusive one.
class FileLock {
 public:
  enum class Kind { Shared, Exclusive, ExclusiveIfFree };
  FileLock(const std::string& path, Kind kind);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // False when the file could not be opened, or ExclusiveIfFree found it held.
  bool Held() const { return held_; }

 private:
  std::intptr_t handle_ = -1;
  bool held_ = false;
};

}  // namespace durable
