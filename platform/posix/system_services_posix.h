#pragma once
// The system services on Linux, for running the Windows program's logic
// natively.
//
// Windows directory: $KST90_WINDOWS_DIR when set, else the directory a
// Windows program run under Wine sees as its Windows directory,
// ${WINEPREFIX:-$HOME/.wine}/drive_c/windows, so the language set by the
// maker's software installed under Wine is found.
//
// Paths: the program appends "\ZerbiumV1.CFG" to that directory as it does
// on Windows, so the file functions read every backslash as a '/'.
//
// Opening takes a shared lock without waiting: a file that another program
// holds with an exclusive lock cannot be opened, as a file held open without
// sharing cannot be on Windows.

#include <optional>

#include "platform/posix/com_names.h"
#include "platform/system_services.h"

namespace platform::posix {

class PosixSystemServices final : public SystemServices {
 public:
  // The ports are looked for under the roots of the running process
  // (DefaultComRoots, read at each call), or under those given.
  PosixSystemServices() = default;
  explicit PosixSystemServices(ComRoots roots) : roots_(std::move(roots)) {}
  // Tests wait less than kAppendLockWaitMs for a lock held on purpose.
  void SetAppendLockWait(std::uint32_t ms) { lock_wait_ms_ = ms; }

  std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) override;
  bool FileExists(const std::string& path) override;
  bool PathExists(const std::string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::string& path) override;
  // Starts xdg-open on the URL and does not wait for it.
  void OpenUrl(const std::string& url) override;
  // $XDG_DATA_HOME, or $HOME/.local/share.
  std::string UserDataDirectory() override;
  // One write(2) to a file opened with O_APPEND.
  AppendResult AppendToFile(const std::string& path, const std::string& text,
                            const std::string& head) override;
  // As port_diagnosis.h tells, on the machine's /dev, /sys and /proc.
  using SystemServices::PortAdvice;
  std::string PortAdvice(int port, std::uint32_t error, std::int32_t language) override;
  // As port_details_linux.h tells.
  PortDetails DescribePort(const SerialPortMapValue& value) override;
  // As com_names.h names the device.
  std::optional<int> ComForDevicePath(const std::string& path) override;
  // As ComDirRefusal tells of the COM folder.
  std::string ComFolderRefusal() override;

 private:
  ComRoots Roots() const { return roots_ ? *roots_ : DefaultComRoots(); }

  std::optional<ComRoots> roots_;
  std::uint32_t lock_wait_ms_ = kAppendLockWaitMs;
};

}  // namespace platform::posix
