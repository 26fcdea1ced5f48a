#pragma once
// What start-up and the about box need from the operating system besides
// the serial port: the Windows directory, reading a small file, and opening
// a URL with the system's handler; and for the service tools, the user's
// data folder, appending to a file, and advice on a port that failed us.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/port_listing.h"
#include "platform/words.h"

namespace platform {

// A file opened for reading without sharing.
class ReadStream {
 public:
  virtual ~ReadStream() = default;
  // Reads up to size bytes; returns the count read, 0 on a read error.
  virtual std::uint32_t Read(void* buffer, std::uint32_t size) = 0;
};

// How an append to a file went.
enum class AppendResult {
  Written,
  Failed,  // the file or its folder cannot be made, opened or written
  Locked,  // another program held the file throughout the wait for it
};

// How long an append waits for another program's lock on the file: a
// reader that holds it (a pager reading the history) must not stop an update.
inline constexpr std::uint32_t kAppendLockWaitMs = 3000;

// Raised when an existing file cannot be opened; what() names the path.
class FileOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SystemServices {
 public:
  virtual ~SystemServices() = default;
  // Copies the Windows directory (no trailing backslash) with its NUL into
  // buffer when it fits in size bytes; returns its length, or the size needed
  // when it does not fit, or 0 on failure.
  virtual std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) = 0;
  // True only for an existing regular file.
  virtual bool FileExists(const std::string& path) = 0;
  // True for anything at the path: a file, a folder, a device.
  virtual bool PathExists(const std::string& path) { return FileExists(path); }
  // Opens an existing file for reading, denying others write access while it
  // is open; throws FileOpenError when it cannot be opened.
  virtual std::unique_ptr<ReadStream> OpenRead(const std::string& path) = 0;
  // Opens a web or mailto: URL with the system's default handler; the result
  // is not reported.
  virtual void OpenUrl(const std::string& url) = 0;

  // The folder where this user's programs keep their data (%LOCALAPPDATA%,
  // $XDG_DATA_HOME or ~/.local/share); empty when there is none.
  virtual std::string UserDataDirectory() { return {}; }
  // Appends text to the file in one write, creating the file and its
  // folders as needed, so that two programs appending at once never mix
  // their texts; false when it cannot. head goes first into an empty file;
  // a file that does not end with a line end gets one first, and a text
  // written only in part is taken back, so a line is never joined to another.
  // Another program's lock on the file is waited for kAppendLockWaitMs at
  // most (Locked after that), a signal or not.
  virtual AppendResult AppendToFile(const std::string& /*path*/, const std::string& /*text*/,
                                    const std::string& /*head*/ = {}) {
    return AppendResult::Failed;
  }
  // For COM port n, on which the power-on wait failed: error is the system's
  // code when the port could not be opened, 0 when it opened but the device
  // never answered. What stood in the way and what the user can do about it,
  // a line each without the last line end; empty when nothing is known.
  // In language (kFrench, kEnglish: platform/words.h); English without one.
  virtual std::string PortAdvice(int /*port*/, std::uint32_t /*error*/, std::int32_t /*language*/) {
    return {};
  }
  std::string PortAdvice(int port, std::uint32_t error) {
    return PortAdvice(port, error, kEnglish);
  }
  // For a value of the serial-port map: where the system keeps that port,
  // and its vendor and product ids when it is a USB device. Without more to
  // tell, the map's own name.
  virtual PortDetails DescribePort(const SerialPortMapValue& value) { return {value.name, {}}; }
  // The COM number that names the device at path (symbolic links followed)
  // by the naming rule of a system with device paths; nullopt when no rule
  // names it, and on a system without such paths.
  virtual std::optional<int> ComForDevicePath(const std::string& /*path*/) { return {}; }
  // Why the folder of user-made port names is there but not used (its
  // owner, its mode), as a sentence; empty when it is used, absent, or the
  // system has no such folder.
  virtual std::string ComFolderRefusal() { return {}; }
};

}  // namespace platform
