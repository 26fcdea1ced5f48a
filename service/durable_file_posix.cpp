/*
 * Carries out the durable file operations with POSIX calls. Each write ends in fsync or fdatasync
 * before returning, and a creation or rename also syncs the parent folder's entry. Calls that can
 * be interrupted are retried on EINTR. A missing file reads as empty and has size 0, so callers
 * need not test for it first. FileLock takes an flock that lasts until its descriptor is closed.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "service/durable_file.h"

namespace durable {

namespace {

// The folder's own entry synced too, so that a file just made or renamed
// is still there after a crash.
void SyncFolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name such as "history.csv" has an empty parent, and "." stands for the current folder.
  const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // When the folder cannot be opened, the sync is silently skipped.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // Zero bytes written also counts as failure, so the loop cannot spin forever. For example, 100
    // bytes with a first write of 60 leaves 40 for the next pass.
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool AppendSynced(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat before {};
  // Size 0 at open, which includes a file O_CREAT just made, so that the folder's new entry gets
  // synced.
  const bool fresh = ::fstat(fd, &before) == 0 && before.st_size == 0;
  // One write: lines of threads appending at once never mix.
  ssize_t written = -1;
  do {
    written = ::write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  // A full disk may take part of it: a torn line, which readers skip.
  bool ok = written == static_cast<ssize_t>(text.size());
  // Each call runs before the && test, so sync and close still happen after a failed write and the
  // descriptor is always closed.
  ok = ::fdatasync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok && fresh) SyncFolderOf(path);
  return ok;
}

bool ReplaceSynced(const std::string& path, std::string_view text) {
  // Beside the target, in the same folder, so the rename stays on one filesystem and replaces the
  // file whole. For example, "history.csv" uses "history.csv.new".
  const std::string beside = path + ".new";
  const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteWhole(fd, text);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(beside.c_str(), path.c_str()) == 0;
  // On any failure the .new file is removed and the old content stays as it was.
  if (!ok) {
    ::unlink(beside.c_str());
    return false;
  }
  // Makes the rename itself survive a crash.
  SyncFolderOf(path);
  return true;
}

std::optional<std::string> ReadAt(const std::string& path, std::uint64_t offset,
                                  std::uint32_t max) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file reads as empty text; any other open error gives nothing.
    if (errno == ENOENT) return std::string();
    return {};
  }
  // Filled up to max, then cut to what was read. For example, max 4096 at offset 10000 of a
  // 10100-byte file yields 100 bytes.
  std::string text(max, '\0');
  std::size_t got = 0;
  while (got < max) {
    const ssize_t count =
        ::pread(fd, text.data() + got, max - got, static_cast<off_t>(offset + got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(fd);
      return {};
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  ::close(fd);
  text.resize(got);
  return text;
}

std::optional<std::uint64_t> SizeOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // A missing file has size 0; any other stat error gives nothing.
    if (errno == ENOENT) return 0;
    return {};
  }
  return static_cast<std::uint64_t>(status.st_size);
}

bool Truncate(const std::string& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  // Truncating a missing file to 0 counts as done; any other size fails.
  if (fd < 0) return errno == ENOENT && size == 0;
  bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

FileLock::FileLock(const std::string& path, Kind kind) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  handle_ = fd;
  // ExclusiveIfFree adds LOCK_NB, so flock fails at once instead of waiting while another holder
  // has the file.
  const int operation = kind == Kind::Shared      ? LOCK_SH
                        : kind == Kind::Exclusive ? LOCK_EX
                                                  : LOCK_EX | LOCK_NB;
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  // The descriptor is kept even when the lock fails, so the destructor still closes it.
  held_ = result == 0;
}

FileLock::~FileLock() {
  // Closing lets the lock go.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace durable
