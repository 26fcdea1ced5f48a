#include "platform/win32/system_services_win32.h"

#include <windows.h>
// shellapi.h needs the types windows.h declares.
#include <shellapi.h>
#include <shlobj.h>

#include "platform/adapter_advice.h"
#include "platform/native_system_services.h"
#include "platform/win32/serial_port_map_registry.h"

namespace platform::win32 {

namespace {

class FileStream final : public ReadStream {
 public:
  explicit FileStream(HANDLE file) : file_(file) {}
  ~FileStream() override { ::CloseHandle(file_); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::uint32_t Read(void* buffer, std::uint32_t size) override {
    DWORD read = 0;
    return ::ReadFile(file_, buffer, size, &read, nullptr) ? read : 0;
  }

 private:
  HANDLE file_;
};

}  // namespace

std::uint32_t Win32SystemServices::GetWindowsDirectoryA(char* buffer, std::uint32_t size) {
  return ::GetWindowsDirectoryA(buffer, size);
}

bool Win32SystemServices::FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32SystemServices::PathExists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::unique_ptr<ReadStream> Win32SystemServices::OpenRead(const std::string& path) {
  // Share mode 0: no one else may have the file open, nor open it meanwhile.
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw FileOpenError("Impossible d'ouvrir le fichier " + path);
  return std::make_unique<FileStream>(file);
}

void Win32SystemServices::OpenUrl(const std::string& url) {
  ::ShellExecuteA(nullptr, nullptr, url.c_str(), "", "", SW_SHOWNORMAL);
}

std::string Win32SystemServices::UserDataDirectory() {
  char folder[MAX_PATH] = {};
  if (::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
    return {};
  return folder;
}

AppendResult Win32SystemServices::AppendToFile(const std::string& path, const std::string& text,
                                               const std::string& head) {
  // Each missing folder on the way, from the top down.
  for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    ::CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  }
  // Another program's hold on the file (a reader without sharing, another
  // append's lock) is tried again and again, kAppendLockWaitMs at most: a
  // reader that never lets go must not stop an update.
  const DWORD started = ::GetTickCount();
  const auto wait_more = [this, started] {
    if (::GetTickCount() - started >= lock_wait_ms_) return false;
    ::Sleep(20);
    return true;
  };
  // Appending only: the system puts every write at the end as one piece.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (;;) {
    file = ::CreateFileA(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    if (::GetLastError() != ERROR_SHARING_VIOLATION) return AppendResult::Failed;
    if (!wait_more()) return AppendResult::Locked;
  }
  // Held until the handle closes: another program's append between the look
  // at the file's end and the write would otherwise get a line end of its
  // own (an empty line) or a second head line. The byte locked lies far
  // beyond any history, so readers are never kept out; a file system
  // without locks still gets the line.
  OVERLAPPED lock_at{};
  lock_at.OffsetHigh = 0x7FFFFFFF;
  while (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &lock_at) == 0 &&
         ::GetLastError() == ERROR_LOCK_VIOLATION) {
    if (!wait_more()) {
      ::CloseHandle(file);
      return AppendResult::Locked;
    }
  }
  LARGE_INTEGER size{};
  char last = '\n';
  DWORD read = 0;
  bool ok = ::GetFileSizeEx(file, &size) != 0;
  if (ok && size.QuadPart > 0) {
    LARGE_INTEGER at{};
    at.QuadPart = size.QuadPart - 1;
    ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0 &&
         ::ReadFile(file, &last, 1, &read, nullptr) != 0 && read == 1;
  }
  const std::string whole = (size.QuadPart == 0 ? head : last != '\n' ? "\n" : "") + text;
  DWORD written = 0;
  ok = ok &&
       ::WriteFile(file, whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr) != 0 &&
       written == whole.size();
  if (!ok && written > 0) {
    // A full disk took part of it: take that part back unless another
    // program has appended since.
    LARGE_INTEGER now{};
    if (::GetFileSizeEx(file, &now) != 0 && now.QuadPart == size.QuadPart + written) {
      const HANDLE cut =
          ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (cut != INVALID_HANDLE_VALUE) {
        if (::SetFilePointerEx(cut, size, nullptr, FILE_BEGIN) != 0) ::SetEndOfFile(cut);
        ::CloseHandle(cut);
      }
    }
  }
  return ::CloseHandle(file) != 0 && ok ? AppendResult::Written : AppendResult::Failed;
}

std::string Win32SystemServices::PortAdvice(int port, std::uint32_t error, std::int32_t language) {
  RegistrySerialPortMap map(port_map_root_, port_map_subkey_);
  return AdapterAdvice(port, error, map.Read().value_or(std::vector<SerialPortMapValue>{}),
                       language);
}

PortDetails Win32SystemServices::DescribePort(const SerialPortMapValue& value) {
  return {value.name, UsbIdsForPort(port_map_root_, usb_subkey_, value.data)};
}

}  // namespace platform::win32

namespace platform {

std::unique_ptr<SystemServices> CreateNativeSystemServices() {
  return std::make_unique<win32::Win32SystemServices>();
}

}  // namespace platform
