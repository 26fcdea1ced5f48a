#pragma once
// The system services on Windows: the Windows directory, files opened
// without sharing, the shell's handler for URLs, the local application data
// folder, and files appended to with FILE_APPEND_DATA (one write, at the end).

#include "platform/system_services.h"

namespace platform::win32 {

class Win32SystemServices final : public SystemServices {
 public:
  std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) override;
  bool FileExists(const std::string& path) override;
  bool PathExists(const std::string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::string& path) override;
  void OpenUrl(const std::string& url) override;
  std::string UserDataDirectory() override;
  bool AppendToFile(const std::string& path, const std::string& text,
                    const std::string& head) override;
};

}  // namespace platform::win32
