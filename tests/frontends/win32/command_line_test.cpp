// The Windows program driven from its command line, each run a process of
// its own (program_on_simulator, beside this test) on the simulated device:
// the usage and a wrong option in a message box, unattended updates and
// refusals, and the exit status of each.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/win32/wide_text.h"
#include "tests/frontends/win32/win32_test_support.h"
#include "update/firmware_images.h"
#include "update/outcome_table.h"

namespace {

using forms::win32::Cp1252ToWide;
using kst_test::kMessageBoxTextId;
using kst_test::WindowText;

constexpr DWORD kRunLimitMs = 180000;  // a whole update takes about 40 s

struct Box {
  std::string caption;
  std::string text;
  int height = 0;  // the box's, in pixels
};

struct ProgramRun {
  DWORD status = 0;
  std::vector<Box> boxes;  // each message box the program showed, in order
};

struct Search {
  DWORD process;
  HWND found;
};

// The process's visible message box, if one is open.
HWND MessageBoxOf(DWORD process) {
  Search search{process, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        wchar_t name[16] = {};
        GetClassNameW(hwnd, name, 16);
        if (owner != s->process || std::wstring(name) != L"#32770" || !IsWindowVisible(hwnd)) {
          return TRUE;
        }
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + L"program_on_simulator.exe";
}

// Runs the program on a device of the given "serial/major.minor" with
// options; press_ok: the test closes each box with OK, as a user would.
// output: a file given to the program as its standard output; without one,
// the program runs without a console of its own or its parent's.
ProgramRun RunProgram(const std::string& device, const std::string& options, bool press_ok,
                      const std::wstring& output = L"") {
  ProgramRun run;
  std::wstring command = L"\"" + ProgramPath() + L"\" " + Cp1252ToWide(device + " " + options);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE output_file = INVALID_HANDLE_VALUE;
  if (!output.empty()) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    output_file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output_file;
    startup.hStdError = output_file;
  }
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, output.empty() ? FALSE : TRUE,
                     output.empty() ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup, &process);
  if (output_file != INVALID_HANDLE_VALUE) CloseHandle(output_file);
  if (!started) {
    ADD_FAILURE() << "cannot start the program: error " << GetLastError();
    return run;
  }
  HWND seen = nullptr;
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    if (GetTickCount() - start > kRunLimitMs) {
      ADD_FAILURE() << "the program did not end within " << kRunLimitMs << " ms";
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
    HWND box = MessageBoxOf(process.dwProcessId);
    if (box == nullptr || box == seen) continue;
    seen = box;
    Sleep(200);  // lets the box get its renamed buttons and its text
    RECT frame{};
    GetWindowRect(box, &frame);
    run.boxes.push_back(Box{WindowText(box), WindowText(GetDlgItem(box, kMessageBoxTextId)),
                            static_cast<int>(frame.bottom - frame.top)});
    if (press_ok) PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  }
  GetExitCodeProcess(process.hProcess, &run.status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

constexpr const char* kGoodDevice = "412345678/3.4";

TEST(WindowsCommandLineTest, HelpShowsTheUsageInABoxWithoutTheTerminal) {
  const ProgramRun run = RunProgram(kGoodDevice, "--help", true);
  EXPECT_EQ(run.status, static_cast<DWORD>(kExitUpdated));
  ASSERT_EQ(run.boxes.size(), 1U);
  EXPECT_EQ(run.boxes[0].caption, "Kst90VIIMj3_5Daz");
  EXPECT_NE(run.boxes[0].text.find("--port COMn"), std::string::npos) << run.boxes[0].text;
  EXPECT_EQ(run.boxes[0].text.find("--terminal"), std::string::npos) << run.boxes[0].text;
}

// --terminal means nothing to a window: a wrong option like any other. The
// box holds the cause and where the options are, and fits any screen.
TEST(WindowsCommandLineTest, WrongOptionShowsTheErrorAndPointsToHelp) {
  for (const char* options :
       {"--terminal", "--port COM0", "--lang de", "--baud 12345", "--port /dev/ttyUSB0"}) {
    const ProgramRun run = RunProgram(kGoodDevice, options, true);
    EXPECT_EQ(run.status, static_cast<DWORD>(kExitStartUpError)) << options;
    ASSERT_EQ(run.boxes.size(), 1U) << options;
    const std::string& text = run.boxes[0].text;
    EXPECT_EQ(text.rfind("Kst90VIIMj3_5Daz: ", 0), 0U) << text;
    EXPECT_NE(text.find("\nKst90VIIMj3_5Daz --help lists the options."), std::string::npos) << text;
    EXPECT_EQ(text.find("Usage: "), std::string::npos) << text;
    EXPECT_LT(run.boxes[0].height, 400) << text;
  }
}

// Nobody touches the window: the program goes through the steps, its
// boxes are answered or close by themselves, and it ends with the status.
struct UnattendedCase {
  const char* label;
  const char* device;
  const char* options;
  int status;
  std::size_t boxes;
};

class UnattendedTest : public ::testing::TestWithParam<UnattendedCase> {};

TEST_P(UnattendedTest, EndsWithTheAttemptsStatus) {
  const UnattendedCase& c = GetParam();
  const ProgramRun run = RunProgram(c.device, c.options, false);
  EXPECT_EQ(run.status, static_cast<DWORD>(c.status));
  EXPECT_EQ(run.boxes.size(), c.boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UnattendedTest,
    ::testing::Values(
        UnattendedCase{"Updated", kGoodDevice, "--port COM4 --yes --lang en", kExitUpdated, 0},
        UnattendedCase{"UpdatedFast", kGoodDevice, "--port COM4 --yes --fast", kExitUpdated, 0},
        // No closes the wizard; Yes goes back to step 6, which waits for the user.
        UnattendedCase{"SerialNumberNo", "399999999/3.4", "--port COM4 --no", kExitSerialNumber, 1},
        UnattendedCase{"AlreadyUpdatedYes", "412345678/3.5", "--port com4 --yes", kExitNotOlder, 1},
        UnattendedCase{"PortNotListed", kGoodDevice, "--port COM7 --yes", kExitStartUpError, 0}),
    [](const auto& test_case) { return std::string(test_case.param.label); });

std::string ReadAll(const std::wstring& path) {
  std::string text;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char chunk[4096];
  DWORD count = 0;
  while (ReadFile(file, chunk, sizeof chunk, &count, nullptr) && count > 0)
    text.append(chunk, count);
  CloseHandle(file);
  return text;
}

// --info prints to the output it was given; the status is the refusal's.
TEST(WindowsCommandLineTest, InfoPrintsToTheGivenOutput) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring output = std::wstring(folder) + L"kst90_info_test.txt";
  const ProgramRun run = RunProgram("412345678/3.5", "--info --port COM4", true, output);
  const std::string text = ReadAll(output);
  DeleteFileW(output.c_str());
  EXPECT_EQ(run.status, static_cast<DWORD>(kExitNotOlder)) << text;
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_NE(text.find("Serial number:    0412345678"), std::string::npos) << text;
  EXPECT_NE(text.find("refuse it: already updated"), std::string::npos) << text;
}

// --version and --list-ports print to the output they were given, no box.
TEST(WindowsCommandLineTest, VersionAndPortListPrintToTheGivenOutput) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring output = std::wstring(folder) + L"kst90_version_test.txt";
  const ProgramRun version = RunProgram(kGoodDevice, "--version", true, output);
  EXPECT_EQ(ReadAll(output), std::string("Kst90VIIMj3_5Daz ") + KST_EXPECTED_VERSION + "\n" +
                                 "Image A (variants 1 to 3), SHA-256: " + FirmwareSha256A +
                                 "\nImage B (variant 4), SHA-256: " + FirmwareSha256B + "\n");
  EXPECT_EQ(version.status, static_cast<DWORD>(kExitUpdated));
  EXPECT_TRUE(version.boxes.empty());

  const ProgramRun list = RunProgram(kGoodDevice, "--list-ports", true, output);
  const std::string text = ReadAll(output);
  DeleteFileW(output.c_str());
  EXPECT_EQ(list.status, static_cast<DWORD>(kExitUpdated));
  EXPECT_TRUE(list.boxes.empty());
  EXPECT_EQ(text.rfind("Port  Adapter  Vendor  Product  Path\n", 0), 0U) << text;
  EXPECT_NE(text.find("\nCOM4  yes      -       -        \\Device\\Silabser0\n"), std::string::npos)
      << text;
}

// Without an output or a console, --history shows its text in a box.
TEST(WindowsCommandLineTest, HistoryWithoutAConsoleShowsABox) {
  const ProgramRun run = RunProgram(kGoodDevice, "--history", true);
  EXPECT_EQ(run.status, static_cast<DWORD>(kExitUpdated));
  ASSERT_EQ(run.boxes.size(), 1U);
  EXPECT_EQ(run.boxes[0].text.rfind("No update recorded.", 0), 0U) << run.boxes[0].text;
}

// An unattended run's start-up error never waits for OK: without an output
// its box closes by itself (nobody presses OK here), with one the text goes
// there and no box is shown; status 2 either way.
TEST(WindowsCommandLineTest, UnattendedStartUpErrorNeverWaits) {
  const ProgramRun boxed = RunProgram(kGoodDevice, "--port COM0 --yes", false);
  EXPECT_EQ(boxed.status, static_cast<DWORD>(kExitStartUpError));
  ASSERT_EQ(boxed.boxes.size(), 1U);
  EXPECT_EQ(boxed.boxes[0].text.rfind("Kst90VIIMj3_5Daz: --port takes", 0), 0U)
      << boxed.boxes[0].text;

  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring output = std::wstring(folder) + L"kst90_usage_test.txt";
  const ProgramRun printed = RunProgram(kGoodDevice, "--no --bogus", false, output);
  const std::string text = ReadAll(output);
  DeleteFileW(output.c_str());
  EXPECT_EQ(printed.status, static_cast<DWORD>(kExitStartUpError));
  EXPECT_TRUE(printed.boxes.empty());
  EXPECT_EQ(text.rfind("Kst90VIIMj3_5Daz: unknown option --bogus\n", 0), 0U) << text;
}

// --trace appends to a file, and refuses a folder at start-up, before
// anything else, without waiting for OK.
TEST(WindowsCommandLineTest, TraceIsAppendedAndAFolderRefused) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring trace = std::wstring(folder) + L"kst90_trace_test.txt";
  const std::wstring output = std::wstring(folder) + L"kst90_trace_output.txt";
  const HANDLE file = CreateFileW(trace.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, "earlier\n", 8, &written, nullptr);
  CloseHandle(file);
  const std::string trace_name = forms::win32::WideToCp1252(trace);
  const ProgramRun traced =
      RunProgram(kGoodDevice, "--info --port COM4 --trace \"" + trace_name + "\"", true, output);
  const std::string text = ReadAll(trace);
  EXPECT_EQ(traced.status, static_cast<DWORD>(kExitUpdated)) << ReadAll(output);
  EXPECT_EQ(text.rfind("earlier\n", 0), 0U) << text.substr(0, 200);
  EXPECT_NE(text.find(" Connect\n"), std::string::npos) << text.substr(0, 200);
  DeleteFileW(trace.c_str());

  const std::string folder_name = forms::win32::WideToCp1252(folder);
  const ProgramRun refused =
      RunProgram(kGoodDevice, "--port COM4 --yes --trace \"" + folder_name + ".\"", false, output);
  const std::string said = ReadAll(output);
  DeleteFileW(output.c_str());
  EXPECT_EQ(refused.status, static_cast<DWORD>(kExitStartUpError)) << said;
  EXPECT_TRUE(refused.boxes.empty());
  EXPECT_NE(said.find("cannot write the trace to"), std::string::npos) << said;
}

}  // namespace
