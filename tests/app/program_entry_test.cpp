// The program's entry on the simulated machine for what it answers before
// the wizard: --version, --list-ports, a --port device path that becomes
// the COM port the platform names, and the trace's head and end.
#include "app/program_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/simulated_machine.h"
#include "update/firmware_images.h"

namespace {

// Captures what the entry shows and prints.
struct Captured {
  // Text the entry gave to show_usage, appended across calls, with the error flag of the last
  // call.
  std::string usage;
  bool usage_error = false;
  std::string report;
  bool report_error = false;
};

// Buffers the report in stream_ and passes it to the Captured record only in Finished, so the
// report stays empty if Finished is never called.
class CapturedReport final : public ReportOutput {
 public:
  explicit CapturedReport(Captured& captured) : captured_(captured) {}
  std::ostream& Stream() override { return stream_; }
  bool Live() const override { return false; }
  // Appends rather than replaces, so the texts of several reports add up.
  void Finished(bool error) override {
    captured_.report += stream_.str();
    captured_.report_error = error;
  }

 private:
  Captured& captured_;
  std::ostringstream stream_;
};

struct EntryRun {
  int status;
  Captured captured;
};

EntryRun RunEntry(kst_test::SimulatedMachine& machine, std::initializer_list<const char*> options) {
  EntryRun run{};
  // Every slot starts as the program name, and the options are then copied from index 1 onward, so
  // index 0 keeps the name.
  std::vector<const char*> words(options.size() + 1, "Kst90VIIMj3_5Daz");
  std::copy(options.begin(), options.end(), words.begin() + 1);
  const EntryPoint entry{
      .terminal = true,
      .show_usage =
          [&run](const std::string& text, bool error, bool /*unattended*/) {
            run.captured.usage += text;
            run.captured.usage_error = error;
          },
      .open_report = [&run] { return std::make_unique<CapturedReport>(run.captured); }};
  run.status = ProgramEntry(static_cast<int>(words.size()), words.data(), entry, machine.services,
                            machine.clock);
  return run;
}

TEST(ProgramEntryTest, VersionIsTheProjectsAndEndsTheRun) {
  kst_test::SimulatedMachine machine;
  const EntryRun run = RunEntry(machine, {"--version", "--port", "COM4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.captured.report, std::string("Kst90VIIMj3_5Daz ") + KST_EXPECTED_VERSION + "\n" +
                                     "Image A (variants 1 to 3), SHA-256: " + FirmwareSha256A +
                                     "\nImage B (variant 4), SHA-256: " + FirmwareSha256B + "\n");
  EXPECT_FALSE(run.captured.report_error);
  // The --port given with --version does not touch the serial port.
  EXPECT_EQ(machine.serial.CallCount(), 0U);
}

TEST(ProgramEntryTest, ListPortsPrintsTheMapOrFailsWithoutOne) {
  kst_test::SimulatedMachine machine;
  // Registers an adapter in the simulated port map, so the listing has a COM4 row.
  machine.ListAdapter();
  const EntryRun listed = RunEntry(machine, {"--list-ports", "--lang", "en"});
  EXPECT_EQ(listed.status, 0);
  // The row's columns are fixed width, so the exact spacing is part of the check.
  EXPECT_NE(listed.captured.report.find("COM4  yes      -       -        \\Device\\Silabser0\n"),
            std::string::npos)
      << listed.captured.report;
  // Without the port map's key, listing fails with status 2 and the report is marked as an error.
  machine.port_map.RemoveKey();
  const EntryRun unread = RunEntry(machine, {"--list-ports"});
  EXPECT_EQ(unread.status, 2);
  EXPECT_TRUE(unread.captured.report_error);
  // --list-ports together with --port also ends with status 2.
  EXPECT_EQ(RunEntry(machine, {"--list-ports", "--port", "COM4"}).status, 2);
}

TEST(ProgramEntryTest, APortPathRunsOnTheComPortItNames) {
  kst_test::SimulatedMachine machine;
  machine.AddDeviceOnAdapter();
  // The path resolves to the adapter's COM port, so --info reaches the device on it.
  machine.system.device_paths["/dev/kst90-adapter"] = kst_test::SimulatedMachine::kAdapterCom;
  const EntryRun info = RunEntry(machine, {"--info", "--port", "/dev/kst90-adapter"});
  EXPECT_EQ(info.status, 0) << info.captured.report;
  EXPECT_NE(info.captured.report.find("412345678"), std::string::npos) << info.captured.report;

  // A path that no COM port names fails as a usage error before any report is opened.
  const EntryRun unnamed = RunEntry(machine, {"--info", "--port=/dev/ttyUSB9"});
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_TRUE(unnamed.captured.usage_error);
  EXPECT_EQ(unnamed.captured.usage,
            "Kst90VIIMj3_5Daz: --port /dev/ttyUSB9: no COM port names this device\n");
  EXPECT_TRUE(unnamed.captured.report.empty());
}

// A trace says what it is of and how the run ended, around the bytes,
// each of them named by its operation, also for a script's run (--json).
TEST(ProgramEntryTest, ATraceHasAHeadAndAnEndLine) {
  const std::string path = ::testing::TempDir() + "program_entry_trace.txt";
  for (const bool json : {false, true}) {
    // The file is deleted first so that the lines checked come only from this run.
    std::remove(path.c_str());
    kst_test::SimulatedMachine machine;
    machine.AddDeviceOnAdapter();
    const EntryRun run =
        json ? RunEntry(machine,
                        {"--json", "--no-history", "--port", "COM4", "--trace", path.c_str()})
             : RunEntry(machine, {"--info", "--port", "COM4", "--trace", path.c_str()});
    EXPECT_EQ(run.status, 0) << run.captured.usage << run.captured.report;
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 4U);
    EXPECT_EQ(lines[0], "# kst90 trace 2");  // the format's version comes first
    // rfind(prefix, 0) == 0 checks that the line starts with the prefix.
    EXPECT_EQ(lines[1].rfind(std::string("# Kst90VIIMj3_5Daz ") + KST_EXPECTED_VERSION, 0), 0U)
        << lines[1];
    // The trace's head repeats the command line, so the options appear in it.
    EXPECT_NE(lines[1].find(" --port COM4 --trace "), std::string::npos) << lines[1];
    EXPECT_NE(lines.back().find(" with status 0"), std::string::npos) << lines.back();
    EXPECT_EQ(lines[2].rfind("rate 9600 ", 0), 0U) << lines[2];  // the rate the port opened at
    EXPECT_NE(lines[3].find(" Connect"), std::string::npos) << lines[3];
  }
  std::remove(path.c_str());
}

}  // namespace
