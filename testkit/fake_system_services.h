#pragma once
// SystemServices in memory: a Windows directory, files by path (some held
// open by "another program"), a record of the URLs opened, and a user data
// folder whose appends land in the files unless it is made unwritable.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system_services.h"

namespace kst_test {

class FakeSystemServices final : public platform::SystemServices {
 public:
  std::string windows_directory = "C:\\WINDOWS";
  std::map<std::string, std::string> files;  // path -> contents
  std::set<std::string> locked;              // exist, but cannot be opened
  std::set<std::string> folders;             // exist, but are no files
  std::vector<std::string> opened_urls;
  std::string data_directory;
  bool appends_fail = false;
  bool appends_locked = false;                // another program holds the file past the wait
  std::string port_advice;                    // for every port and error
  std::string french_port_advice;             // asked in French; port_advice when empty
  std::vector<std::uint32_t> advised_errors;  // the error of each request, in order

  std::map<std::string, platform::PortDetails> port_details;  // by COM name; else the map's name
  std::map<std::string, int> device_paths;                    // device path -> COM number

  std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) override {
    const auto length = static_cast<std::uint32_t>(windows_directory.size());
    if (length + 1 > size) return length + 1;
    std::memcpy(buffer, windows_directory.c_str(), length + 1);
    return length;
  }
  bool FileExists(const std::string& path) override {
    return files.count(path) != 0 || locked.count(path) != 0;
  }
  bool PathExists(const std::string& path) override {
    return FileExists(path) || folders.count(path) != 0;
  }
  std::unique_ptr<platform::ReadStream> OpenRead(const std::string& path) override {
    if (locked.count(path) != 0 || files.count(path) == 0) {
      throw platform::FileOpenError("Impossible d'ouvrir le fichier " + path);
    }
    return std::make_unique<Stream>(files.at(path));
  }
  void OpenUrl(const std::string& url) override { opened_urls.push_back(url); }
  std::string UserDataDirectory() override { return data_directory; }
  using platform::SystemServices::PortAdvice;
  std::string PortAdvice(int /*port*/, std::uint32_t error, std::int32_t language) override {
    advised_errors.push_back(error);
    return language == platform::kFrench && !french_port_advice.empty() ? french_port_advice
                                                                        : port_advice;
  }
  platform::PortDetails DescribePort(const platform::SerialPortMapValue& value) override {
    const auto found = port_details.find(value.data);
    return found != port_details.end() ? found->second : platform::PortDetails{value.name, {}};
  }
  std::optional<int> ComForDevicePath(const std::string& path) override {
    const auto found = device_paths.find(path);
    return found != device_paths.end() ? std::optional<int>(found->second) : std::nullopt;
  }
  platform::AppendResult AppendToFile(const std::string& path, const std::string& text,
                                      const std::string& head) override {
    if (appends_fail) return platform::AppendResult::Failed;
    if (appends_locked) return platform::AppendResult::Locked;
    std::string& file = files[path];
    if (file.empty()) file = head;
    if (!file.empty() && file.back() != '\n') file += '\n';
    file += text;
    return platform::AppendResult::Written;
  }

 private:
  class Stream final : public platform::ReadStream {
   public:
    explicit Stream(std::string contents) : contents_(std::move(contents)) {}
    std::uint32_t Read(void* buffer, std::uint32_t size) override {
      const std::size_t count = std::min<std::size_t>(size, contents_.size() - offset_);
      std::memcpy(buffer, contents_.data() + offset_, count);
      offset_ += count;
      return static_cast<std::uint32_t>(count);
    }

   private:
    std::string contents_;
    std::size_t offset_ = 0;
  };
};

}  // namespace kst_test
