// The program's start-up as a script meets it: wrong words refused wherever
// --help stands, and a --trace file that must not be written (the history,
// a link, a FIFO) refused before anything is lost, without a device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/frontends/realtime/child_process.h"
#include "update/outcome_table.h"

namespace {

namespace fs = std::filesystem;
using kst_test::ChildProcess;
using namespace std::chrono_literals;

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kst90-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "data" / "kst90");
    fs::create_directory(dir_ / "com");
    setenv("KST90_COM_DIR", (dir_ / "com").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    std::ofstream(dir_ / "empty");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The program's status and what it printed.
  std::pair<std::optional<int>, std::string> Run(const std::vector<std::string>& options) {
    std::vector<std::string> command{KST_PROGRAM, "--terminal"};
    command.insert(command.end(), options.begin(), options.end());
    ChildProcess run(command, Path("empty"), Path("out" + std::to_string(++runs_)));
    const auto status = run.Wait(20s);
    return {status, run.Output()};
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
  int runs_ = 0;
};

std::string ReadFile(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

TEST_F(StartUpTest, WrongWordIsAnErrorWhereverHelpStands) {
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"--help", "--bogus"}, {"--bogus", "--help"}, {"--history", "--info", "--help"}}) {
    const auto [status, output] = Run(words);
    EXPECT_EQ(status, kExitStartUpError) << words[0] << " " << words[1];
    EXPECT_NE(output.find("Usage: "), std::string::npos);
  }
  EXPECT_EQ(Run({"--help"}).first, kExitUpdated);
}

// Each refused trace leaves every file as it was and ends at start-up.
TEST_F(StartUpTest, TraceThatMustNotBeWrittenIsRefusedAndNothingIsLost) {
  const std::string history = Path("data/kst90/history.csv");
  const std::string kept = "kept,line\n";
  std::ofstream(history) << kept;
  std::ofstream(Path("target")) << kept;
  ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(link(history.c_str(), Path("hard").c_str()), 0);
  const struct {
    const char* label;
    std::string trace;
    std::string why;
  } cases[] = {{"history", history, "it is the update history"},
               {"hard link to the history", Path("hard"), "it is the update history"},
               {"symbolic link", Path("link"), "it is a symbolic link"},
               {"FIFO", Path("fifo"), "it is not a regular file"},
               {"folder", Path("data"), ""}};
  for (const auto& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const auto [status, output] = Run({"--port", "COM4", "--yes", "--trace", c.trace});
    EXPECT_EQ(status, kExitStartUpError) << c.label << ": " << output;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.label;
    EXPECT_NE(output.find("cannot write the trace to " + c.trace + ": " + c.why), std::string::npos)
        << c.label << ": " << output;
  }
  EXPECT_EQ(ReadFile(history), kept);
  EXPECT_EQ(ReadFile(Path("target")), kept);
}

// A port that is not there ends the run at start-up: an earlier trace in
// the file is kept, the run's own appended after it.
TEST_F(StartUpTest, TraceIsAppendedToNotReplaced) {
  std::ofstream(Path("trace")) << "earlier run\n";
  const auto [status, output] =
      Run({"--port=COM200", "--lang", "en", "--yes", "--trace", Path("trace")});
  EXPECT_EQ(status, kExitStartUpError) << output;
  EXPECT_NE(output.find("COM200: no such serial port"), std::string::npos) << output;
  EXPECT_EQ(ReadFile(Path("trace")).rfind("earlier run\n", 0), 0U);
}

// Something else where the history should be is no empty history.
TEST_F(StartUpTest, FolderInPlaceOfTheHistoryIsAnError) {
  fs::create_directory(Path("data/kst90/history.csv"));
  const auto [status, output] = Run({"--history"});
  EXPECT_EQ(status, kExitStartUpError) << output;
  EXPECT_NE(output.find("cannot read the update history"), std::string::npos) << output;
}

}  // namespace
