/*
 * Tests the Win32 system services against a temporary folder, made for each test, that holds a
 * 9-byte settings file. The tests cover the Windows directory query, reading files and the sharing
 * that OpenRead asks for, appends that create folders and keep lines whole, and appends that give
 * up on a file held past the lock wait. A last test covers port advice drawn from a registry key
 * of the test's own.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/win32/system_services_win32.h"

namespace {

class Win32System : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
    // The folder is named by the process id. CreateDirectoryA's result is not checked, so a folder
    // that already exists is simply reused.
    dir_ = std::string(temp) + "kst_system_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dir_.c_str(), nullptr);
    path_ = dir_ + "\\ZerbiumV1.CFG";
    std::ofstream(path_, std::ios::binary) << "Langue=1;";
  }
  void TearDown() override {
    ::DeleteFileA(path_.c_str());
    ::RemoveDirectoryA(dir_.c_str());
  }

  std::string dir_;
  std::string path_;
  platform::win32::Win32SystemServices system_;
};

TEST_F(Win32System, WindowsDirectoryIsADirectoryNotAFile) {
  char buffer[200];
  // 198 is passed while the array holds 200, so a write past the stated size would not go outside
  // the buffer.
  const std::uint32_t length = system_.GetWindowsDirectoryA(buffer, 198);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, 198u);
  EXPECT_FALSE(system_.FileExists(buffer));
  EXPECT_NE(::GetFileAttributesA(buffer), INVALID_FILE_ATTRIBUTES);
  // A 1-byte buffer cannot hold the path, so the call returns the size it needs.
  EXPECT_GT(system_.GetWindowsDirectoryA(buffer, 1), 1u);  // the size it needs
}

TEST_F(Win32System, ReadsAnExistingFile) {
  EXPECT_TRUE(system_.FileExists(path_));
  EXPECT_FALSE(system_.FileExists(dir_ + "\\missing.CFG"));
  const auto stream = system_.OpenRead(path_);
  char buffer[200];
  // One read of 200 bytes gets all 9 bytes of the file.
  EXPECT_EQ(stream->Read(buffer, 200), 9u);
  EXPECT_EQ(std::string(buffer, 9), "Langue=1;");
  EXPECT_EQ(stream->Read(buffer, 200), 0u);
}

TEST_F(Win32System, FileHeldOpenCannotBeOpened) {
  // The holder lets others read, yet OpenRead still fails while it is open, so OpenRead's own
  // request conflicts with any handle already open on the file.
  const HANDLE holder = ::CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  try {
    system_.OpenRead(path_);
    ADD_FAILURE() << "opened a file held by another";
  } catch (const platform::FileOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Impossible d'ouvrir le fichier " + path_);
  }
  ::CloseHandle(holder);
  // The stream returned here is destroyed at the end of the statement, which frees the file for
  // the block below.
  EXPECT_NE(system_.OpenRead(path_), nullptr);
  {
    // While we hold it without sharing, nobody else gets it either.
    const auto stream = system_.OpenRead(path_);
    EXPECT_EQ(::CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
  }
}

// Appends create the folders on the way and add to the end: the head into
// a new file only, and a line never joined to one left without its end.
TEST_F(Win32System, AppendsCreateFoldersAndAddAtTheEnd) {
  const std::string folder = dir_ + "\\kst90";
  const std::string history = folder + "\\history.csv";
  // Neither the kst90 folder nor the file exists yet, so this first append creates both and writes
  // the head line.
  ASSERT_EQ(system_.AppendToFile(history, "one\n", "head\n"), platform::AppendResult::Written);
  ASSERT_EQ(system_.AppendToFile(history, "two\n", "head\n"), platform::AppendResult::Written);
  std::ofstream(history, std::ios::binary | std::ios::app) << "half";
  ASSERT_EQ(system_.AppendToFile(history, "three\n", "head\n"), platform::AppendResult::Written);
  std::ifstream in(history, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  EXPECT_EQ(text.str(), "head\none\ntwo\nhalf\nthree\n");
  // A path under a file cannot be a folder, so the append reports Failed.
  EXPECT_EQ(system_.AppendToFile(path_ + "\\under-a-file.csv", "no\n", ""),
            platform::AppendResult::Failed);
  ::DeleteFileA(history.c_str());
  ::RemoveDirectoryA(folder.c_str());
  EXPECT_NE(::GetFileAttributesA(system_.UserDataDirectory().c_str()), INVALID_FILE_ATTRIBUTES);
}

// A reader holding the history without sharing, or another append's lock,
// is waited for a bounded time; the append then gives up without writing.
TEST_F(Win32System, AppendGivesUpOnAFileHeldPastTheWait) {
  const std::string history = dir_ + "\\locked.csv";
  ASSERT_EQ(system_.AppendToFile(history, "one\n", "head\n"), platform::AppendResult::Written);
  system_.SetAppendLockWait(300);
  const auto hold_by_reading = [this, &history] {
    // Both kinds of hold return shared_ptr<void>, so they fit one std::function type. The deleter
    // casts back to ReadStream, so the stream is closed when held is released at the end of each
    // round.
    return std::shared_ptr<void>(system_.OpenRead(history).release(), [](void* stream) {
      delete static_cast<platform::ReadStream*>(stream);
    });
  };
  const auto hold_by_locking = [&history] {
    // The handle shares reading and writing, so only the lock below, not the sharing mode, is left
    // to stop the append.
    const HANDLE file = ::CreateFileA(history.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED lock_at{};
    // Locks one byte with 0x7FFFFFFF in the high word of the offset, far past the file's data. The
    // append still reports Locked, so its own lock covers that byte.
    lock_at.OffsetHigh = 0x7FFFFFFF;
    EXPECT_NE(::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock_at), 0);
    return std::shared_ptr<void>(file, [](void* handle) { ::CloseHandle(handle); });
  };
  for (const auto& hold : {std::function<std::shared_ptr<void>()>(hold_by_reading),
                           std::function<std::shared_ptr<void>()>(hold_by_locking)}) {
    const std::shared_ptr<void> held = hold();
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(system_.AppendToFile(history, "two\n", "head\n"), platform::AppendResult::Locked);
    const DWORD waited = ::GetTickCount() - start;
    // GetTickCount advances in coarse steps, so the lower bound is 250 rather than the full 300 ms
    // wait.
    EXPECT_GE(waited, 250U);
    EXPECT_LT(waited, 2000U);
  }
  ASSERT_EQ(system_.AppendToFile(history, "three\n", "head\n"), platform::AppendResult::Written);
  std::ifstream in(history, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  // "two" was not written under either kind of hold.
  EXPECT_EQ(text.str(), "head\none\nthree\n");
  ::DeleteFileA(history.c_str());
}

// The advice on a port that failed reads the port map as it is at the time:
// a key of the test's own stands in for the machine's.
TEST(Win32PortAdvice, FollowsThePortMap) {
  const std::string subkey =
      "Software\\KstPortAdviceTest" + std::to_string(::GetCurrentProcessId());
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const auto set = [key](const char* name, const char* data) {
    ASSERT_EQ(::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                               static_cast<DWORD>(std::strlen(data) + 1)),
              ERROR_SUCCESS);
  };
  // The services read this key as the port map.
  platform::win32::Win32SystemServices system(HKEY_CURRENT_USER, subkey);
  set("\\Device\\Serial0", "COM1");
  // With only COM1 in the map, the advice for port 4 begins with a sentence that lists COM1.
  EXPECT_EQ(system.PortAdvice(4, 2).rfind(
                "The maker's USB adapter is not among the serial ports (COM1): ", 0),
            0u);
  set("\\Device\\Silabser0", "COM4");
  // The value added after construction shows up here, so the map is read again on each call.
  EXPECT_EQ(system.PortAdvice(9, 2), "COM9 is not there; the maker's USB adapter is COM4");
  ::RegCloseKey(key);
  ::RegDeleteTreeA(HKEY_CURRENT_USER, subkey.c_str());
}

}  // namespace
