/*
 * Tests the POSIX system services against a scratch directory made for each test, with the
 * environment variables the tests change saved in SetUp and put back in TearDown. The tests cover
 * finding the Windows directory from the environment, reading a file named by a backslash path,
 * refusing a file another descriptor has flocked, starting xdg-open without waiting for it, and
 * finding the user data folder. They also cover appending whole lines to a shared history file
 * across processes, after a partial write, and past another program's lock. SetUp must run before
 * any test changes a variable, so that TearDown can restore it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/posix/system_services_posix.h"

namespace {

namespace fs = std::filesystem;
// Shorthand for the result that every successful append must report.
constexpr auto kWritten = platform::AppendResult::Written;

// A scratch directory and the environment variables a test changes, put
// back afterwards.
class PosixSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test's name keep parallel runs and separate tests from sharing a directory,
    // and remove_all clears what an earlier run that died left behind.
    dir_ = fs::temp_directory_path() /
           ("kst_system_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A variable that was unset is saved as nullopt, so TearDown unsets it again rather than
    // setting it to an empty string.
    for (const char* name :
         {"KST90_WINDOWS_DIR", "WINEPREFIX", "HOME", "PATH", "XDG_DATA_HOME", "KST90_COM_DIR"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    fs::remove_all(dir_);
  }

  // The buffer is filled with 0xFF, so the text is read only up to the NUL the call wrote. Any
  // length not below size is taken as the size needed. For example, "/srv/win" is 8 characters:
  // size 9 gives length 8 and the text, while size 8 gives 9 and "needs 9".
  std::string WindowsDirectory(std::uint32_t size = 260) {
    std::string buffer(size, '\xFF');
    const std::uint32_t length = system_.GetWindowsDirectoryA(buffer.data(), size);
    return length < size ? std::string(buffer.c_str()) : "needs " + std::to_string(length);
  }

  fs::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  platform::posix::PosixSystemServices system_;
};

TEST_F(PosixSystem, WindowsDirectoryComesFromTheEnvironment) {
  ::setenv("HOME", "/home/user", 1);
  ::unsetenv("WINEPREFIX");
  ::unsetenv("KST90_WINDOWS_DIR");
  // With neither KST90_WINDOWS_DIR nor WINEPREFIX set, the folder is built from HOME. Each later
  // step shows one variable taking precedence over the one before.
  EXPECT_EQ(WindowsDirectory(), "/home/user/.wine/drive_c/windows");
  ::setenv("WINEPREFIX", "", 1);  // empty counts as unset
  EXPECT_EQ(WindowsDirectory(), "/home/user/.wine/drive_c/windows");
  ::setenv("WINEPREFIX", "/opt/prefix", 1);
  EXPECT_EQ(WindowsDirectory(), "/opt/prefix/drive_c/windows");
  ::setenv("KST90_WINDOWS_DIR", "/srv/win", 1);
  EXPECT_EQ(WindowsDirectory(), "/srv/win");
  // "/srv/win" and its NUL need 9 bytes.
  EXPECT_EQ(WindowsDirectory(9), "/srv/win");
  EXPECT_EQ(WindowsDirectory(8), "needs 9");

  ::unsetenv("KST90_WINDOWS_DIR");
  ::unsetenv("WINEPREFIX");
  ::unsetenv("HOME");
  char buffer[16];
  // With all three variables gone there is no directory to give, and the call returns 0.
  EXPECT_EQ(system_.GetWindowsDirectoryA(buffer, sizeof buffer), 0u);
}

TEST_F(PosixSystem, ReadsTheSettingsFileThroughItsWindowsPath) {
  std::ofstream(dir_ / "ZerbiumV1.CFG") << "Langue=1;";
  fs::create_directory(dir_ / "folder");
  // The file is named with a backslash before it, so the services must turn it into a path this
  // filesystem can open.
  const std::string path = dir_.string() + "\\ZerbiumV1.CFG";

  EXPECT_TRUE(system_.FileExists(path));
  // A folder does not count as a file, even though it exists.
  EXPECT_FALSE(system_.FileExists(dir_.string() + "\\folder"));
  EXPECT_FALSE(system_.FileExists(dir_.string() + "\\missing.CFG"));

  const auto stream = system_.OpenRead(path);
  char buffer[200];
  EXPECT_EQ(stream->Read(buffer, 4), 4u);
  // Only 5 of the 196 bytes asked for remain, and the next read at the end gives 0.
  EXPECT_EQ(stream->Read(buffer + 4, 196), 5u);
  EXPECT_EQ(std::string(buffer, 9), "Langue=1;");
  EXPECT_EQ(stream->Read(buffer, 200), 0u);
}

TEST_F(PosixSystem, FileHeldExclusivelyCannotBeOpened) {
  std::ofstream(dir_ / "ZerbiumV1.CFG") << "Langue=1;";
  const std::string path = dir_.string() + "\\ZerbiumV1.CFG";
  const int holder = ::open((dir_ / "ZerbiumV1.CFG").c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  // The exclusive flock is taken on a separate descriptor, non-blocking, so the test fails at once
  // if it cannot get the lock.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  try {
    system_.OpenRead(path);
    ADD_FAILURE() << "opened a locked file";
  } catch (const platform::FileOpenError& error) {
    // The error text ends with the path exactly as it was asked for, backslash included.
    EXPECT_EQ(std::string(error.what()), "Impossible d'ouvrir le fichier " + path);
  }
  ::close(holder);
  // Once the holder's descriptor is closed the lock is gone, and the same path opens.
  EXPECT_NE(system_.OpenRead(path), nullptr);
  EXPECT_THROW(system_.OpenRead(dir_.string() + "\\missing.CFG"), platform::FileOpenError);
}

TEST_F(PosixSystem, OpenUrlStartsXdgOpenWithoutWaiting) {
  // A stand-in xdg-open that records its arguments, then lingers.
  const fs::path record = dir_ / "opened";
  // The script silences its output, writes its arguments each followed by '|' to a .tmp file, and
  // renames that file, so the test never reads a half-written record. It then sleeps 5 seconds, so
  // a launcher that waited would go past the 2-second check.
  std::ofstream(dir_ / "xdg-open")
      << "#!/bin/sh\nexec >/dev/null 2>&1\nprintf '%s|' \"$@\" > '" << record.string()
      << ".tmp'\nmv '" << record.string() << ".tmp' '" << record.string() << "'\nsleep 5\n";
  // owner_all makes the script executable, and PATH puts it ahead of the system's xdg-open.
  fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
  ::setenv("PATH", (dir_.string() + ":/usr/bin:/bin").c_str(), 1);

  const auto start = std::chrono::steady_clock::now();
  system_.OpenUrl("mailto: support@voranex.example");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // Polls for up to 200 × 25 ms = 5 s, since the child runs on its own after OpenUrl returns.
  for (int i = 0; i < 200 && !fs::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  std::ifstream file(record);
  std::stringstream text;
  text << file.rdbuf();
  // One argument with a single '|' shows the URL was passed whole, its space included, not split
  // by a shell.
  EXPECT_EQ(text.str(), "mailto: support@voranex.example|");
}

TEST_F(PosixSystem, UserDataFolderComesFromTheEnvironment) {
  ::setenv("HOME", "/home/user", 1);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(system_.UserDataDirectory(), "/home/user/.local/share");
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(system_.UserDataDirectory(), "/data");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // With neither variable set, the result is an empty string rather than a guessed folder.
  EXPECT_EQ(system_.UserDataDirectory(), "");
}

// Two programs appending at once: every line whole, none lost.
TEST_F(PosixSystem, AppendsFromTwoProcessesStayWholeLines) {
  // Neither folder exists yet, so the first append to succeed must create both.
  const std::string path = (dir_ / "new" / "folder" / "history.csv").string();
  constexpr int kLines = 300;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    if (children[child] == 0) {
      const std::string line = std::string(200, static_cast<char>('a' + child)) + "\n";
      bool ok = true;
      for (int i = 0; i < kLines; ++i)
        ok = system_.AppendToFile(path, line, "head\n") == kWritten && ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (const pid_t child : children) {
    int status = -1;
    ::waitpid(child, &status, 0);
    // A status of 0 means the child exited normally with code 0, so every one of its 300 appends
    // reported Written.
    EXPECT_EQ(status, 0);
  }
  // One head line, whichever program made the file, and no empty line.
  std::ifstream in(path);
  std::string head;
  std::getline(in, head);
  EXPECT_EQ(head, "head");
  int counts[2] = {};
  for (std::string line; std::getline(in, line);) {
    // A line made of two interleaved writes would have the wrong length or mixed letters, and the
    // counts below would be off.
    ASSERT_EQ(line.size(), 200U);
    ASSERT_TRUE(line == std::string(200, 'a') || line == std::string(200, 'b'));
    ++counts[line[0] - 'a'];
  }
  EXPECT_EQ(counts[0], kLines);
  EXPECT_EQ(counts[1], kLines);
  // Under a path that cannot be a folder, nothing is written and it says so.
  EXPECT_EQ(system_.AppendToFile(path + "/x.csv", "no\n", ""), platform::AppendResult::Failed);
}

// The head goes into a new file only; a line is never joined to a line
// left without its end, nor to what a full disk cut short.
TEST_F(PosixSystem, AppendedLineNeverJoinsAnother) {
  const std::string path = (dir_ / "history.csv").string();
  const auto contents = [&path] {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  };
  ASSERT_EQ(system_.AppendToFile(path, "one\n", "head\n"), kWritten);
  ASSERT_EQ(system_.AppendToFile(path, "two\n", "head\n"), kWritten);
  EXPECT_EQ(contents(), "head\none\ntwo\n");
  std::ofstream(path, std::ios::app) << "half";
  ASSERT_EQ(system_.AppendToFile(path, "three\n", "head\n"), kWritten);
  // The fragment "half" gets its own line end before "three" is added.
  EXPECT_EQ(contents(), "head\none\ntwo\nhalf\nthree\n");

  // A file size limit stands in for a full disk: the write stops short.
  const std::string before = contents();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only 3 bytes of the 16-byte line fit under the limit, and ignoring SIGXFSZ makes the write
  // fail rather than the signal ending the process.
  small.rlim_cur = before.size() + 3;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = system_.AppendToFile(path, "a line too long\n", "head\n") == kWritten;
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  // The file is as it was, so the 3 bytes that went through were taken away again.
  EXPECT_EQ(contents(), before);
  ASSERT_EQ(system_.AppendToFile(path, "four\n", "head\n"), kWritten);
  // "four" follows straight after, with no fragment of the failed line left before it.
  EXPECT_EQ(contents(), before + "four\n");
}

// Another program's lock on the file (a reader paging the history holds a
// shared one, another append an exclusive one) is waited for a bounded
// time, then the append gives up without writing, even if a signal came
// meanwhile; once the lock goes, appends go through again.
TEST_F(PosixSystem, AppendGivesUpOnALockHeldPastTheWait) {
  const std::string path = (dir_ / "history.csv").string();
  ASSERT_EQ(system_.AppendToFile(path, "one\n", "head\n"), kWritten);
  // The lock wait is 300 ms, which the timing checks below rely on.
  system_.SetAppendLockWait(300);
  for (const int lock : {LOCK_SH, LOCK_EX}) {
    SCOPED_TRACE(lock == LOCK_SH ? "a reader's lock" : "a writer's lock");
    // Held by another process, which waits for the test to let it go.
    int go[2];
    int held[2];
    // held tells the test the child has its lock ('y'), or could not get it ('n'); go tells the
    // child to exit and so drop the lock.
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(held), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      char byte = fd >= 0 && ::flock(fd, lock) == 0 ? 'y' : 'n';
      static_cast<void>(::write(held[1], &byte, 1));
      static_cast<void>(::read(go[0], &byte, 1));
      ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    // An empty handler makes SIGALRM interrupt the wait at 100 ms (100000 µs) without ending the
    // process.
    const auto previous = std::signal(SIGALRM, [](int) {});
    ::ualarm(100000, 0);  // mid-wait
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(system_.AppendToFile(path, "two\n", "head\n"), platform::AppendResult::Locked);
    const auto waited = std::chrono::steady_clock::now() - start;
    ::ualarm(0, 0);
    std::signal(SIGALRM, previous);
    // The full 300 ms is waited, even though the signal cut in partway through.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(2));
    // The child's exit closes its descriptor and so frees the lock before the next round.
    static_cast<void>(::write(go[1], "x", 1));
    ::waitpid(holder, nullptr, 0);
    for (const int fd : {go[0], go[1], held[0], held[1]}) ::close(fd);
  }
  ASSERT_EQ(system_.AppendToFile(path, "three\n", "head\n"), kWritten);
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  // "two" was not written in either round.
  EXPECT_EQ(text.str(), "head\none\nthree\n");
}

}  // namespace
