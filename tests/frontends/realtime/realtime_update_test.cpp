// The program in real time over a real serial line: the simulated device
// served on a pseudo-terminal and attached as a COM port, the program in
// its terminal front end against it, and the device's memories afterwards.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/update_fixture.h"
#include "tests/frontends/realtime/child_process.h"
#include "update/outcome_table.h"

namespace {

namespace fs = std::filesystem;
using kst_test::ChildProcess;
using kst_test::DeviceMemories;
using namespace std::chrono_literals;

// Longer than a whole update takes: the power-on wait's first tick, the
// check, and 325 rows at one per 100 ms tick.
constexpr auto kRunLimit = 90s;

class RealTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kst90-realtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "com");
    fs::permissions(dir_ / "com",
                    fs::perms::owner_all);   // a COM folder others may write is ignored
    fs::create_directory(dir_ / "windows");  // no settings file: French
    setenv("KST90_COM_DIR", (dir_ / "com").c_str(), 1);
    setenv("KST90_WINDOWS_DIR", (dir_ / "windows").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);  // the update history goes here
    std::ofstream(dir_ / "empty");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The simulated device attached as COM<com>, posing as the maker's adapter.
  std::unique_ptr<ChildProcess> StartDevice(int com, std::vector<std::string> options) {
    std::vector<std::string> command{KST_SIM,        "--com",  std::to_string(com),
                                     "--as-adapter", "--dump", Path("dump" + std::to_string(com))};
    command.insert(command.end(), options.begin(), options.end());
    auto device = std::make_unique<ChildProcess>(command, Path("empty"),
                                                 Path("device" + std::to_string(com) + ".log"));
    EXPECT_TRUE(device->WaitForOutput("attached as COM", 10s)) << device->Output();
    return device;
  }

  std::unique_ptr<ChildProcess> StartProgram(const std::vector<std::string>& options,
                                             const std::string& script = "") {
    const std::string input = Path("script" + std::to_string(++runs_));
    std::ofstream(input) << script;
    std::vector<std::string> command{KST_PROGRAM, "--terminal"};
    command.insert(command.end(), options.begin(), options.end());
    return std::make_unique<ChildProcess>(command, input, Path("run" + std::to_string(runs_)));
  }

  // Stops the device, which then writes its memories.
  DeviceMemories StopAndDump(ChildProcess& device, int com) {
    device.Signal(SIGTERM);
    EXPECT_EQ(device.Wait(10s), 0) << device.Output();
    return ReadDump(Path("dump" + std::to_string(com)));
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  static DeviceMemories ReadDump(const std::string& file) {
    DeviceMemories memories{};
    std::ifstream in(file);
    EXPECT_TRUE(in.good()) << file;
    std::string line;
    bool data = false;
    while (std::getline(in, line)) {
      if (line.starts_with("data memory")) data = true;
      const auto colon = line.find(':');
      if (colon == std::string::npos || line.find(' ') < colon) continue;
      std::size_t address = std::stoul(line.substr(0, colon), nullptr, 16);
      std::istringstream cells(line.substr(colon + 1));
      std::string cell;
      while (cells >> cell) {
        const auto value = std::stoul(cell, nullptr, 16);
        if (data) {
          memories.data.at(address++) = static_cast<std::uint8_t>(value);
        } else {
          memories.program.at(address++) = static_cast<std::uint16_t>(value);
        }
      }
    }
    return memories;
  }

  fs::path dir_;
  int runs_ = 0;
};

DeviceMemories Expected(const char* hex_file, sim::DeviceConfig config) {
  return kst_test::ExpectedAfterUpdate(hex_file, sim::LoaderDevice(config));
}

// Both images at once, one device and one program each, straight through
// with --port and no input at all.
TEST_F(RealTimeTest, FullUpdateOfEachImage) {
  auto device_a = StartDevice(5, {"--variant", "1"});
  auto device_b = StartDevice(6, {"--variant", "4"});
  auto run_a = StartProgram({"--port", "COM5", "--yes"});
  auto run_b = StartProgram({"--port", "COM6", "--yes"});
  EXPECT_EQ(run_a->Wait(kRunLimit), kExitUpdated) << run_a->Output();
  EXPECT_EQ(run_b->Wait(kRunLimit), kExitUpdated) << run_b->Output();
  EXPECT_NE(run_a->Output().find("Mise \xC3\xA0 jour r\xC3\xA9ussie"), std::string::npos);

  const DeviceMemories a = StopAndDump(*device_a, 5);
  const DeviceMemories expected_a = Expected("firmware_a.hex", {.variant = 1});
  EXPECT_EQ(a.program, expected_a.program);
  EXPECT_EQ(a.data, expected_a.data);
  const DeviceMemories b = StopAndDump(*device_b, 6);
  const DeviceMemories expected_b = Expected("firmware_b.hex", {.variant = 4});
  EXPECT_EQ(b.program, expected_b.program);
  EXPECT_EQ(b.data, expected_b.data);
}

// --fast over the pseudo-terminal: the device follows the host to 115200
// baud, the rows go back to back, and the device holds what an update at
// 9600 leaves in it, in a fraction of the 33 s the ticks alone would take.
TEST_F(RealTimeTest, FastUpdateOverAPseudoTerminal) {
  auto device = StartDevice(9, {"--variant", "2", "--turnaround", "1"});
  const auto started = std::chrono::steady_clock::now();
  auto run = StartProgram({"--port", "COM9", "--yes", "--fast"});
  EXPECT_EQ(run->Wait(kRunLimit), kExitUpdated) << run->Output();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);

  const DeviceMemories after = StopAndDump(*device, 9);
  const DeviceMemories expected = Expected("firmware_a.hex", {.variant = 2});
  EXPECT_EQ(after.program, expected.program);
  EXPECT_EQ(after.data, expected.data);
}

// --fast through an adapter whose driver keeps 9600 and says nothing: the
// rate read back gives it away before the loader is asked to move, so the
// update goes on at 9600 and says so, where the loader used to move alone
// and the update failed.
TEST_F(RealTimeTest, FastThroughAnAdapterThatKeeps9600FallsBackAndUpdates) {
  auto device = StartDevice(10, {"--variant", "1", "--turnaround", "1"});
  // A sanitized program would refuse a library loaded ahead of its runtime.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer_before = sanitizer != nullptr ? sanitizer : "";
  setenv("ASAN_OPTIONS", (sanitizer_before + ":verify_asan_link_order=0").c_str(), 1);
  setenv("LD_PRELOAD", KST_RATE_KEEPING_SHIM, 1);
  auto run = StartProgram({"--port", "COM10", "--lang", "en", "--yes", "--fast"});
  unsetenv("LD_PRELOAD");
  if (sanitizer != nullptr) {
    setenv("ASAN_OPTIONS", sanitizer_before.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  EXPECT_EQ(run->Wait(kRunLimit), kExitUpdated) << run->Output();
  EXPECT_NE(run->Output().find("The line could not be switched to 115200 baud: programming at "
                               "9600 baud.\n"),
            std::string::npos)
      << run->Output();

  const DeviceMemories after = StopAndDump(*device, 10);
  const DeviceMemories expected = Expected("firmware_a.hex", {.variant = 1});
  EXPECT_EQ(after.program, expected.program);
  EXPECT_EQ(after.data, expected.data);
}

// A script on standard input, as a user would type it; the device already
// holds 3.5, and No to the box ends the program with nothing written. The
// answer is named in full: a lone "n" would be taken by the power-on
// step's Cancel ("A[n]nuler"), the first screen to offer that key.
TEST_F(RealTimeTest, RefusalTypedByAScript) {
  auto device = StartDevice(7, {"--version", "3.5"});
  auto run = StartProgram({}, "s\ns\ns\ns\nCOM7\ns\nc\nNon\n");
  EXPECT_EQ(run->Wait(kRunLimit), kExitNotOlder) << run->Output();
  EXPECT_NE(
      run->Output().find("[Information]\nVotre Satellite de la KST90 SII a d\xC3\xA9j\xC3\xA0"),
      std::string::npos)
      << run->Output();

  const DeviceMemories after = StopAndDump(*device, 7);
  const sim::LoaderDevice untouched({.version_major = 3, .version_minor = 5});
  EXPECT_EQ(after.program, untouched.program());
  EXPECT_EQ(after.data, untouched.data());
}

// The device falls silent halfway through programming, as when the adapter
// is pulled out: the transmission-failure box, and the device holds part of
// the image. A second run on a working line then updates it whole.
TEST_F(RealTimeTest, AdapterPulledOutWhileProgrammingThenSecondRunSucceeds) {
  {
    auto device = StartDevice(8, {"--silent-after", "6000"});
    auto run = StartProgram({"--port", "COM8", "--no"});
    EXPECT_EQ(run->Wait(kRunLimit), kExitTransmissionFailure) << run->Output();
    const std::string output = run->Output();
    EXPECT_NE(output.find("[Erreur]\nUn Probl\xC3\xA8me de transmission"), std::string::npos)
        << output;
    EXPECT_NE(output.find("]  20 %"), std::string::npos) << output;
    EXPECT_EQ(output.find("100 %"), std::string::npos) << output;

    const DeviceMemories part = StopAndDump(*device, 8);
    const sim::LoaderDevice erased;
    EXPECT_NE(part.program, erased.program());
    EXPECT_NE(part.program, Expected("firmware_a.hex", {}).program);
  }
  auto device = StartDevice(8, {});
  auto run = StartProgram({"--port", "COM8", "--yes"});
  EXPECT_EQ(run->Wait(kRunLimit), kExitUpdated) << run->Output();
  const DeviceMemories after = StopAndDump(*device, 8);
  const DeviceMemories expected = Expected("firmware_a.hex", {});
  EXPECT_EQ(after.program, expected.program);
  EXPECT_EQ(after.data, expected.data);
}

// A byte the device sends unasked, then a fault the shifted replies would
// hide, over the real serial layer: the run ends as a transmission failure
// and the device keeps its old version (no byte of the stamp), so that the
// next run updates it again.
TEST_F(RealTimeTest, AByteUnaskedThenAHiddenFaultEndWithoutTheStamp) {
  const struct {
    const char* label;
    std::vector<std::string> faults;
    std::vector<std::string> mode;
  } cases[] = {
      {"a word dropped, 9600", {"--stray-after-word", "300", "--drop-word", "900"}, {}},
      {"the major refused, --fast",
       {"--stray-after-word", "2420", "--refuse-data", "126"},
       {"--fast"}},
      // Back in step a few words later, but for the reply timing.
      {"a stray 2 ms after its reply, word 303 dropped, 9600",
       {"--stray-after-word", "300", "--stray-delay", "2000", "--drop-word", "303"},
       {}},
      {"a stray during word 301, word 301 dropped, 9600",
       {"--stray-after-word", "300", "--stray-during-command", "--drop-word", "301"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> device_options{"--version", "2.4", "--turnaround", "1"};
    device_options.insert(device_options.end(), c.faults.begin(), c.faults.end());
    auto device = StartDevice(13, device_options);
    std::vector<std::string> options{"--port", "COM13", "--no"};
    options.insert(options.end(), c.mode.begin(), c.mode.end());
    auto run = StartProgram(options);
    EXPECT_EQ(run->Wait(kRunLimit), kExitTransmissionFailure) << run->Output();
    const DeviceMemories after = StopAndDump(*device, 13);
    EXPECT_EQ(after.data[sim::kVersionMajorAddress], 2);
    EXPECT_EQ(after.data[sim::kVersionMinorAddress], 4);
  }
}

// A failure traced on the bench, played again by kst90-sim --replay: the
// program fails the same way against the recorded answers.
TEST_F(RealTimeTest, ATracedFailureHappensAgainOnReplay) {
  {
    auto device = StartDevice(14, {"--version", "2.4", "--turnaround", "1", "--stray-after-word",
                                   "300", "--stray-during-command", "--drop-word", "301"});
    auto run = StartProgram({"--port", "COM14", "--no", "--trace", Path("bench.trace")});
    EXPECT_EQ(run->Wait(kRunLimit), kExitTransmissionFailure) << run->Output();
    StopAndDump(*device, 14);
  }
  auto replay = StartDevice(14, {"--replay", Path("bench.trace")});
  auto run = StartProgram({"--port", "COM14", "--no", "--lang", "en"});
  EXPECT_EQ(run->Wait(kRunLimit), kExitTransmissionFailure) << run->Output();
  EXPECT_NE(run->Output().find("WriteProgramWord, row "), std::string::npos) << run->Output();
  StopAndDump(*replay, 14);
}

// --misstore-data: the device acknowledges the version major and keeps
// another value, which only reading it back can tell (the exit status is
// not looked at here).
TEST_F(RealTimeTest, ADataByteStoredOtherwiseIsAcknowledged) {
  auto device =
      StartDevice(14, {"--version", "2.4", "--turnaround", "1", "--misstore-data", "126"});
  auto run = StartProgram({"--port", "COM14", "--no"});
  EXPECT_TRUE(run->Wait(kRunLimit).has_value()) << run->Output();
  const DeviceMemories after = StopAndDump(*device, 14);
  EXPECT_EQ(after.data[sim::kVersionMajorAddress], static_cast<std::uint8_t>(~kInstalledMajor));
  EXPECT_EQ(after.data[sim::kVersionMinorAddress], kInstalledMinor);
  EXPECT_EQ(after.program, Expected("firmware_a.hex", {}).program);
}

// SIGTERM while the rows go out: the run ends as quit, saying the device
// now holds part of the image and the command that mends it, and the
// attempt is in the history as cut short.
TEST_F(RealTimeTest, SignalWhileProgrammingSaysTheImageIsPartial) {
  auto device = StartDevice(12, {});
  auto run = StartProgram({"--port", "COM12", "--lang", "en", "--yes"});
  ASSERT_TRUE(run->WaitForOutput("]  10 %", 60s)) << run->Output();
  run->Signal(SIGTERM);
  EXPECT_EQ(run->Wait(20s), kExitQuit) << run->Output();
  EXPECT_NE(run->Output().find("now holds: image A up to word "), std::string::npos)
      << run->Output();
  EXPECT_NE(run->Output().find("without the version stamp: it will not start.\n"
                               "Next: Kst90VIIMj3_5Daz --port COM12\n"),
            std::string::npos)
      << run->Output();
  StopAndDump(*device, 12);
}

// The device's own log (kst90-sim --log, printed as it stops) and the
// program's trace, reduced to their direction and byte.
std::vector<std::string> LoggedBytes(const std::string& text) {
  std::vector<std::string> bytes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() >= 5 && (line.starts_with("-> ") || line.starts_with("<- ")) &&
        (line.size() == 5 || line[5] == ' ')) {
      bytes.push_back(line.substr(0, 5));
    }
  }
  return bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// --info with a trace: what the device holds, nothing written, and the
// program's trace byte for byte the device's log.
TEST_F(RealTimeTest, InfoWithATraceAgreesWithTheDevice) {
  auto device = StartDevice(9, {"--log", "--serial", "423456789"});
  auto run = StartProgram({"--info", "--port", "COM9", "--trace", Path("trace")});
  EXPECT_EQ(run->Wait(kRunLimit), kExitUpdated) << run->Output();
  EXPECT_NE(run->Output().find("Serial number:    0423456789\nFirmware version: 3.4\n"),
            std::string::npos)
      << run->Output();

  const DeviceMemories after = StopAndDump(*device, 9);
  const sim::LoaderDevice untouched({.serial_number = 423456789});
  EXPECT_EQ(after.program, untouched.program());
  EXPECT_EQ(after.data, untouched.data());
  const std::string trace = ReadFile(Path("trace"));
  const auto logged = LoggedBytes(device->Output());
  EXPECT_GT(logged.size(), 40U);
  EXPECT_EQ(LoggedBytes(trace), logged);
  for (const char* operation : {" Connect\n", " ReadSerialNumber\n", " Disconnect\n"}) {
    EXPECT_NE(trace.find(operation), std::string::npos) << operation;
  }
}

// A trace the disk cannot take whole (a file size limit stands in for a
// full disk): --info still reads the device, and says so once at the end.
TEST_F(RealTimeTest, TraceThatCannotBeWrittenWholeIsReportedOnce) {
  auto device = StartDevice(11, {});
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // the child inherits both
  rlimit small = saved;
  small.rlim_cur = 600;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto run = StartProgram({"--info", "--port", "COM11", "--trace", Path("trace")});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(run->Wait(kRunLimit), kExitUpdated) << run->Output();
  const std::string output = run->Output();
  EXPECT_NE(output.find("Firmware version: 3.4\n"), std::string::npos) << output;
  const std::string said = "The trace could not be written whole to " + Path("trace");
  EXPECT_NE(output.find(said), std::string::npos) << output;
  EXPECT_EQ(output.find(said), output.rfind(said)) << output;
  StopAndDump(*device, 11);
}

// The wizard with a trace, refused: the trace agrees with the device, the
// attempt is in the history, and --history shows it.
TEST_F(RealTimeTest, RefusedUpdateIsTracedAndRecorded) {
  auto device = StartDevice(10, {"--log", "--version", "3.5"});
  auto run = StartProgram({"--port", "COM10", "--no", "--trace", Path("trace")});
  EXPECT_EQ(run->Wait(kRunLimit), kExitNotOlder) << run->Output();
  StopAndDump(*device, 10);
  const auto logged = LoggedBytes(device->Output());
  EXPECT_GT(logged.size(), 40U);
  EXPECT_EQ(LoggedBytes(ReadFile(Path("trace"))), logged);

  auto history = StartProgram({"--history"});
  EXPECT_EQ(history->Wait(10s), 0) << history->Output();
  EXPECT_NE(history->Output().find("COM10  0412345678     1        3.5      A      refused: "
                                   "already updated"),
            std::string::npos)
      << history->Output();

  // Turned off, by the option or the environment: no line more.
  const std::string recorded = ReadFile(Path("data/kst90/history.csv"));
  for (const bool by_environment : {false, true}) {
    auto device_again = StartDevice(10, {"--version", "3.5"});
    if (by_environment) setenv("KST90_NO_HISTORY", "1", 1);
    auto unrecorded = StartProgram(
        by_environment ? std::vector<std::string>{"--port=COM10", "--no"}
                       : std::vector<std::string>{"--port=COM10", "--no", "--no-history"});
    EXPECT_EQ(unrecorded->Wait(kRunLimit), kExitNotOlder) << unrecorded->Output();
    unsetenv("KST90_NO_HISTORY");
    StopAndDump(*device_again, 10);
    EXPECT_EQ(ReadFile(Path("data/kst90/history.csv")), recorded);
  }

  auto unwritable = StartProgram({"--trace", Path("no-such-folder/trace")});
  EXPECT_EQ(unwritable->Wait(10s), kExitStartUpError);
  EXPECT_NE(unwritable->Output().find("cannot write the trace to"), std::string::npos);
}

}  // namespace
