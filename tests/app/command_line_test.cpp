// The program's command-line options.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "update/exit_status.h"
#include "update/outcome_table.h"

namespace {

using forms::ModalResult;

// words: up to seven, ended by a null; terminal: as the build has one or not.
CommandLine Parse(const char* const* words, bool terminal = true) {
  // Slot 0 holds the program name; the seven other slots take the words, so argc counts the name
  // plus every word before the null.
  std::array<const char*, 8> argv{"Kst90VIIMj3_5Daz"};
  int argc = 1;
  // For example, {"--help", nullptr} stops at the null with argc 2.
  while (words[argc - 1] != nullptr) {
    argv[static_cast<std::size_t>(argc)] = words[argc - 1];
    ++argc;
  }
  return ParseCommandLine(argc, argv.data(), terminal);
}

TEST(CommandLineTest, OptionsTakeTheirValues) {
  const char* const all_words[] = {"--terminal", "--lang", "en",   "--port",
                                   "com34",      "--no",   nullptr};
  const CommandLine all = Parse(all_words);
  EXPECT_TRUE(all.error.empty()) << all.error;
  EXPECT_TRUE(all.front_end.terminal);
  // "en" gives 1 and "fr" gives 0; with no --lang the parse keeps -1 for "not given".
  EXPECT_EQ(all.language, 1);
  // The port name is accepted in lower case: "com34" gives 34.
  EXPECT_EQ(all.update.port, 34);
  EXPECT_EQ(all.answer, CommandLine::Answer::No);

  const char* const no_words[] = {nullptr};
  const CommandLine none = Parse(no_words);
  EXPECT_TRUE(none.error.empty());
  EXPECT_FALSE(none.front_end.terminal);
  EXPECT_EQ(none.language, -1);
  EXPECT_EQ(none.update.port, 0);
  EXPECT_EQ(none.answer, CommandLine::Answer::Ask);

  // A repeated --yes is accepted, while --yes together with --no is an error.
  const char* const twice[] = {"--lang", "fr", "--yes", "--yes", nullptr};
  EXPECT_EQ(Parse(twice).language, 0);
  // Launching and answering boxes are the terminal's on Linux.
  EXPECT_TRUE(Parse(twice).front_end.terminal);
  const char* const port_only[] = {"--port", "COM4", nullptr};
  EXPECT_TRUE(Parse(port_only).front_end.terminal);
  // Each word list has four slots and ends with its null within them.
  const struct {
    const char* words[4];
    std::int32_t rate;
  } rates[] = {{{"--fast", nullptr}, 115200},
               {{"--baud", "4800", nullptr}, 4800},
               {{"--baud", "256000", nullptr}, 256000},
               {{"--fast", "--baud", "57600", nullptr}, 57600}};
  for (const auto& r : rates) {
    const CommandLine parsed = Parse(r.words);
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.update.programming_rate, r.rate) << r.words[0];
    // A faster rate sends each command whole; the documented one a byte a write.
    EXPECT_TRUE(parsed.update.whole_commands) << r.words[0];
    // Giving only a rate does not pick the terminal front end, unlike giving a port.
    EXPECT_FALSE(parsed.front_end.terminal);
  }
  // A rate of 0 means none was given on the command line.
  EXPECT_EQ(none.update.programming_rate, 0);
  EXPECT_FALSE(none.update.whole_commands);
  // The read-back goes with an update only.
  EXPECT_FALSE(none.update.verify);
  const char* const verify[] = {"--verify", "--port", "COM4", nullptr};
  EXPECT_TRUE(Parse(verify).update.verify);
  const char* const verify_info[] = {"--info", "--verify", "--port", "COM4", nullptr};
  EXPECT_EQ(Parse(verify_info).error, "--info and --verify exclude each other");
  const char* const help[] = {"--help", nullptr};
  EXPECT_TRUE(Parse(help).help);

  // --info can be combined with --reinstall and --trace, and it leaves history off.
  const char* const service[] = {"--info",  "--port", "COM4", "--reinstall",
                                 "--trace", "t.txt",  nullptr};
  const CommandLine tools = Parse(service);
  EXPECT_TRUE(tools.error.empty()) << tools.error;
  EXPECT_TRUE(tools.info && tools.update.reinstall && !tools.history);
  EXPECT_EQ(tools.trace, "t.txt");
  const char* const history[] = {"--history", nullptr};
  EXPECT_TRUE(Parse(history).history);
}

// A window has nobody at it only when both the port and the answer are given.
TEST(CommandLineTest, PortWithAnAnswerRunsUnattended) {
  const char* const port_yes[] = {"--yes", "--port", "COM4", nullptr};
  const char* const port_only[] = {"--port", "COM4", nullptr};
  const char* const no_only[] = {"--no", nullptr};
  // The result is the same whichever front end the build has.
  for (const bool terminal : {true, false}) {
    EXPECT_TRUE(Parse(port_yes, terminal).front_end.unattended);
    EXPECT_FALSE(Parse(port_only, terminal).front_end.unattended);
    EXPECT_FALSE(Parse(no_only, terminal).front_end.unattended);
  }
}

// Without a terminal front end, --terminal is no option and the usage does
// not offer it.
TEST(CommandLineTest, WithoutTerminalTheTerminalIsNoOption) {
  const char* const terminal[] = {"--terminal", nullptr};
  EXPECT_TRUE(Parse(terminal, true).error.empty());
  EXPECT_EQ(Parse(terminal, false).error, "unknown option --terminal");
  EXPECT_NE(Usage(true).find("--terminal"), std::string::npos);
  EXPECT_EQ(Usage(false).find("--terminal"), std::string::npos);
  // The non-terminal usage names neither the option nor the phrase that describes it.
  EXPECT_EQ(Usage(false).find("in the terminal"), std::string::npos);
}

// --plain: the terminal, in plain lines; in the help, where the manual page
// and the guides are made from.
TEST(CommandLineTest, PlainAsksForTheTerminalInPlainLines) {
  const char* const plain[] = {"--plain", nullptr};
  const CommandLine parsed = Parse(plain, true);
  EXPECT_TRUE(parsed.error.empty());
  EXPECT_TRUE(parsed.front_end.plain);
  EXPECT_TRUE(parsed.front_end.terminal);
  // A temporary array holding only the null gives argc 1, a run with no words.
  EXPECT_FALSE(Parse(std::array<const char*, 1>{nullptr}.data(), true).front_end.plain);
  EXPECT_EQ(Parse(plain, false).error, "unknown option --plain");
  const char* const with_value[] = {"--plain=yes", nullptr};
  // A flag that takes no value rejects the "=value" form.
  EXPECT_EQ(Parse(with_value, true).error, "--plain takes no value");
  EXPECT_NE(Usage(true).find("--plain"), std::string::npos);
  EXPECT_NE(Usage(true).find("TERM=dumb"), std::string::npos);
}

// Each option with a value takes it after "=" as well, as scripts write it.
TEST(CommandLineTest, ValuesFollowAnEqualsSignToo) {
  // After "=" the value is taken as written even when it begins with "--"; as a separate word, the
  // same value would be read as an option.
  const char* const words[] = {"--lang=en",          "--port=COM4",  "--baud=57600",
                               "--trace=--info.txt", "--no-history", nullptr};
  const CommandLine parsed = Parse(words);
  EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.language, 1);
  EXPECT_EQ(parsed.update.port, 4);
  EXPECT_EQ(parsed.update.programming_rate, 57600);
  EXPECT_EQ(parsed.trace, "--info.txt");
  EXPECT_TRUE(parsed.no_history);
  // A port on the command line selects the terminal front end when the build has one.
  EXPECT_TRUE(parsed.front_end.terminal);
}

// A device path is the platform's to name (Linux): it keeps its place among
// the ports until the program's entry resolves it.
TEST(CommandLineTest, PortTakesADevicePathOnLinuxOnly) {
  // ports and port_paths are parallel: a path entry has port 0, and a COM entry has an empty path.
  const struct {
    const char* words[6];
    std::vector<int> ports;
    std::vector<std::string> paths;
  } cases[] = {
      {{"--port", "/dev/ttyUSB0", nullptr}, {0}, {"/dev/ttyUSB0"}},
      {{"--info", "--port=/dev/kst90-adapter", nullptr}, {0}, {"/dev/kst90-adapter"}},
      {{"--port", "/dev/ttyUSB0", "--port", "COM4", nullptr}, {0, 4}, {"/dev/ttyUSB0", ""}},
      {{"--port", "COM4", "--port", "./ttyS0", nullptr}, {4, 0}, {"", "./ttyS0"}},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = Parse(c.words);
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
    // words[1] names the failing case in the message.
    EXPECT_EQ(parsed.ports, c.ports) << c.words[1];
    EXPECT_EQ(parsed.port_paths, c.paths) << c.words[1];
    EXPECT_TRUE(parsed.front_end.terminal);
  }
  const char* const path_yes[] = {"--port", "/dev/ttyUSB0", "--yes", nullptr};
  EXPECT_TRUE(Parse(path_yes).front_end.unattended);
  // Without the terminal build, a Unix path and the Windows device form with backslashes are both
  // rejected with the same message.
  for (const char* path : {"/dev/ttyUSB0", "\\\\.\\COM4"}) {
    const char* const words[] = {"--port", path, nullptr};
    EXPECT_EQ(Parse(words, false).error,
              "--port takes a port name such as COM4, not a device path: " + std::string(path));
  }
  EXPECT_NE(Usage(true).find("--port PATH"), std::string::npos);
  EXPECT_EQ(Usage(false).find("--port PATH"), std::string::npos);
}

TEST(CommandLineTest, VersionAndListPortsAreFlags) {
  // --version is accepted alongside --port.
  const char* const version[] = {"--version", "--port", "COM4", nullptr};
  EXPECT_TRUE(Parse(version).version);
  const char* const list[] = {"--list-ports", "--lang", "en", "--terminal", nullptr};
  const CommandLine parsed = Parse(list);
  EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_TRUE(parsed.list_ports);
  for (const bool terminal : {true, false}) {
    EXPECT_NE(Usage(terminal).find("--version"), std::string::npos);
    EXPECT_NE(Usage(terminal).find("--list-ports"), std::string::npos);
  }
}

// Every option, the environment, where the history is and every exit status.
// Every name of set, where it ends: the option or variable alone.
std::set<std::string> Names(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

std::string ReadFile(const std::filesystem::path& path) {
  // If the file cannot be opened, nothing is copied and the text is empty; the caller checks for
  // that with ASSERT_FALSE.
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The help's part from heading to the next empty line.
std::string Section(const std::string& usage, const std::string& heading) {
  // The section runs from the heading up to the first blank line after it; with no blank line,
  // npos minus start exceeds the rest, and substr clamps to the end of the text.
  const std::size_t start = usage.find(heading);
  return start == std::string::npos ? std::string()
                                    : usage.substr(start, usage.find("\n\n", start) - start);
}

// --help, docs/command-line.md and the parser name the same options, exit
// statuses and environment variables; the variables are those the sources read.
TEST(CommandLineTest, HelpDocsAndParserNameTheSameSet) {
  // KST_SOURCE_DIR is a compile definition that points at the source tree.
  const std::string docs = ReadFile(std::filesystem::path(KST_SOURCE_DIR) / "docs/command-line.md");
  ASSERT_FALSE(docs.empty());
  // Matches long options and also "-h" as a whole word.
  const std::regex option(R"((--[a-z][a-z-]*|-h\b))");
  std::set<std::string> accepted;
  for (const std::string& name : AcceptedOptions(true)) accepted.insert(name);
  EXPECT_EQ(Names(Usage(true), option), accepted);
  // The docs name each option where a code span starts with it.
  EXPECT_EQ(Names(docs, std::regex(R"(`(--[a-z][a-z-]*|-h)\b)")), accepted);
  // This check runs one way only: each option in the non-terminal usage must be accepted, but the
  // usage may name fewer options than are accepted.
  for (const std::string& name : Names(Usage(false), option)) {
    const auto windows = AcceptedOptions(false);
    EXPECT_NE(std::find(windows.begin(), windows.end(), name), windows.end()) << name;
  }

  // The run's own statuses, then every outcome's.
  std::set<std::string> statuses{std::to_string(kExitShown), std::to_string(kExitQuit),
                                 std::to_string(kExitStartUpError),
                                 std::to_string(kExitNotRecorded)};
  // Every outcome's exit status joins the run's own four statuses.
  for (const OutcomeRow& row : OutcomeTable()) statuses.insert(std::to_string(row.exit_status));
  // In the help's "Exit status:" section each status starts a line, after indentation, and is
  // followed by two spaces.
  EXPECT_EQ(Names(Section(Usage(true), "Exit status:"), std::regex(R"(\n +(\d+)  )")), statuses);
  // In the docs, each status is a table row that begins "| n |".
  EXPECT_EQ(Names(docs, std::regex(R"(\n\| (\d+) \|)")), statuses);

  const std::regex variable(
      R"(\b(KST90_[A-Z_]+|XDG_[A-Z_]+|WINEPREFIX|HOME|DISPLAY|WAYLAND_DISPLAY|TERM)\b)");
  const std::set<std::string> in_help = Names(Section(Usage(true), "Environment:"), variable);
  const std::size_t environment = docs.find("## Environment");
  ASSERT_NE(environment, std::string::npos);
  // The docs' environment table lists exactly these ten variables, each as a backticked name at
  // the start of a row.
  EXPECT_EQ(Names(docs.substr(environment), std::regex(R"(\n\| `([A-Z0-9_]+)`)")),
            (std::set<std::string>{"KST90_NO_HISTORY", "KST90_RECEIPTS_TO", "XDG_DATA_HOME",
                                   "KST90_COM_DIR", "XDG_RUNTIME_DIR", "KST90_WINDOWS_DIR",
                                   "WINEPREFIX", "HOME", "DISPLAY", "TERM"}));
  EXPECT_EQ(in_help, Names(docs.substr(environment), variable));
  std::set<std::string> read;
  // Only .cpp files in these folders are scanned, and only for literal names passed to getenv or
  // NonEmptyEnv, so a name built at run time is not seen.
  for (const char* folder : {"app", "platform", "forms", "service", "update", "link", "wizard"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(KST_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      // merge moves the found names into read.
      read.merge(Names(ReadFile(entry.path()),
                       std::regex(R"re((?:getenv|NonEmptyEnv)\("([A-Z_]+)"\))re")));
    }
  }
  // Each variable the sources read must appear in the help, though the help may name more.
  for (const std::string& name : read) EXPECT_TRUE(in_help.contains(name)) << name;
  EXPECT_NE(Usage(true).find("$XDG_DATA_HOME/kst90/history.csv"), std::string::npos);
  // The history's place differs by build: an XDG path with the terminal, a LOCALAPPDATA path
  // without it.
  EXPECT_NE(Usage(false).find("%LOCALAPPDATA%\\kst90\\history.csv"), std::string::npos);
}

// Several ports at once, in the order given; --json and --quiet run without
// the wizard's screens even for one port.
TEST(CommandLineTest, SeveralPortsAndOutputForScripts) {
  const char* const ports[] = {"--port", "COM7", "--port=COM3", "--port", "COM33", nullptr};
  const CommandLine several = Parse(ports);
  // Ports keep the order given, in both the separate and the "=" form.
  EXPECT_EQ(several.ports, (std::vector<int>{7, 3, 33}));
  // update.port takes the first of the ports.
  EXPECT_EQ(several.update.port, 7);
  EXPECT_TRUE(several.Batch());
  const char* const one[] = {"--port", "COM4", nullptr};
  // A single port without --json or --quiet is no batch and keeps the wizard's screens.
  EXPECT_FALSE(Parse(one).Batch());
  const char* const json[] = {"--json", "--port", "COM4", nullptr};
  EXPECT_TRUE(Parse(json).json && Parse(json).Batch());
  const char* const adapters[] = {"--all-adapters", "--quiet", nullptr};
  // --all-adapters leaves ports empty.
  EXPECT_TRUE(Parse(adapters).all_adapters && Parse(adapters).quiet &&
              Parse(adapters).ports.empty());
}

// A station reads every unit back unless told not to, and is no batch.
TEST(CommandLineTest, AStationVerifiesUnlessToldNot) {
  const char* const station[] = {"--station", "--port", "COM4", "--port", "COM5", nullptr};
  const CommandLine verified = Parse(station);
  EXPECT_TRUE(verified.error.empty()) << verified.error;
  EXPECT_TRUE(verified.station && verified.update.verify);
  // Even with two ports, a station is no batch.
  EXPECT_FALSE(verified.Batch());
  const char* const unverified[] = {"--station", "--all-adapters", "--no-verify", "--json",
                                    nullptr};
  const CommandLine plain = Parse(unverified);
  EXPECT_TRUE(plain.error.empty()) << plain.error;
  // --no-verify cancels the read-back a station otherwise turns on.
  EXPECT_TRUE(plain.station && plain.json && !plain.update.verify);
  EXPECT_NE(Usage(false).find("--station"), std::string::npos);
  // Values that contain spaces arrive as single words and are kept whole.
  const char* const reported[] = {"--station",  "--all-adapters", "--station-id",   "Line 2",
                                  "--operator", "M. Dupont",      "--report=s.csv", nullptr};
  const CommandLine shift = Parse(reported);
  EXPECT_TRUE(shift.error.empty()) << shift.error;
  EXPECT_EQ(shift.station_id, "Line 2");
  EXPECT_EQ(shift.operator_name, "M. Dupont");
  EXPECT_EQ(shift.report, "s.csv");
}

TEST(CommandLineTest, WrongWordsAreErrors) {
  // Each row has seven slots; shorter rows are filled with null pointers, and the longest hold six
  // words and their null.
  const char* const wrong[][7] = {
      {"--lang", nullptr},
      {"--lang", "de", nullptr},
      {"--port", nullptr},
      {"--port", "COM0", nullptr},
      {"--port", "COM256", nullptr},
      {"--port", "LPT1", nullptr},
      {"--port", "COM1x", nullptr},
      {"--yes", "--no", nullptr},
      {"--baud", nullptr},
      {"--baud", "12345", nullptr},
      {"--baud", "115200x", nullptr},
      {"--baud", "-9600", nullptr},
      {"COM3", nullptr},
      {"--trace", nullptr},
      {"--trace", "", nullptr},
      {"--info", nullptr},
      // An option where a value should be is no value.
      {"--trace", "--info", "--port", "COM4", nullptr},
      {"--port=", nullptr},
      {"--lang=", nullptr},
      {"--help=1", nullptr},
      {"--fast=yes", nullptr},
      {"--bogus=1", nullptr},
      // Options the run would ignore or that contradict each other.
      {"--history", "--info", "--port", "COM4", nullptr},
      {"--history", "--port", "COM4", nullptr},
      {"--history", "--trace", "t.txt", nullptr},
      {"--history", "--no-history", nullptr},
      {"--info", "--port", "COM4", "--fast", nullptr},
      {"--info", "--port", "COM4", "--yes", nullptr},
      {"--no", "--yes", nullptr},
      // Several ports: the options of one device, and a port given twice.
      {"--info", "--port", "COM4", "--port", "COM5", nullptr},
      {"--trace", "t.txt", "--port", "COM4", "--port", "COM5", nullptr},
      {"--trace", "t.txt", "--all-adapters", nullptr},
      {"--port", "COM4", "--port", "com4", nullptr},
      {"--all-adapters", "--port", "COM4", nullptr},
      {"--json", nullptr},
      {"--quiet", "--json", "--all-adapters", nullptr},
      {"--history", "--all-adapters", nullptr},
      // A run without screens has no box to answer.
      {"--json", "--yes", "--port", "COM4", nullptr},
      {"--quiet", "--no", "--all-adapters", nullptr},
      {"--port", "COM4", "--port", "COM5", "--yes", nullptr},
      {"--all-adapters", "--no", nullptr},
      {"--json", "--plain", "--port", "COM4", nullptr},
      {"--version=1", nullptr},
      {"--list-ports", "--port", "COM4", nullptr},
      {"--list-ports", "--history", nullptr},
      {"--port", "ttyUSB0", nullptr},
      // A station: its ports, and nothing that would reprogram a unit or wait for an answer.
      {"--station", nullptr},
      {"--station", "--port", "COM4", "--reinstall", nullptr},
      {"--station", "--all-adapters", "--quiet", nullptr},
      {"--station", "--port", "COM4", "--yes", nullptr},
      {"--station", "--port", "COM4", "--info", nullptr},
      {"--station", "--all-adapters", "--trace", "t.txt", nullptr},
      {"--report", "r.csv", "--port", "COM4", nullptr},
      {"--station", "--port", "COM4", "--operator", nullptr},
      {"--station", "--port", "COM4", "--station-id=", nullptr},
      {"--station", "--port", "COM4", "--verify", "--no-verify", nullptr},
      {"--no-verify", "--port", "COM4", nullptr},
  };
  // Only that some error is reported is checked here; words[0] labels the case.
  for (const auto& words : wrong) EXPECT_FALSE(Parse(words).error.empty()) << words[0];
  const char* const json_yes[] = {"--port", "COM4", "--json", "--yes", nullptr};
  // The message is the same when --port comes first.
  EXPECT_EQ(Parse(json_yes).error, "--json and --yes exclude each other");
}

}  // namespace

// The receipts' server: each URI with the run that uses it, and never a
// password on the command line.
TEST(CommandLineTest, ReceiptsOptionsGoWithTheirRunAndTakeNoPassword) {
  // --serial is given in the "=" form, and the other values as separate words.
  const char* const audit[] = {"--history",
                               "--receipts-from",
                               "postgresql://db/receipts",
                               "--serial=0412345678",
                               "--since",
                               "2026-12-01",
                               nullptr};
  const CommandLine parsed = Parse(audit);
  EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.receipts_from, "postgresql://db/receipts");
  EXPECT_EQ(parsed.history_serial, "0412345678");
  EXPECT_EQ(parsed.history_since, "2026-12-01");
  const char* const station[] = {"--station", "--all-adapters", "--receipts-to",
                                 "postgresql://station@db/receipts?sslmode=verify-full", nullptr};
  // A URI with a user and a query but no password is kept unchanged.
  EXPECT_EQ(Parse(station).receipts_to, "postgresql://station@db/receipts?sslmode=verify-full");

  // Each row expects one exact error message.
  const struct {
    const char* words[5];
    const char* error;
  } wrong[] = {
      {{"--port", "COM4", "--receipts-to", "postgresql://u:pw@db/r", nullptr},
       "--receipts-to takes no password: put it in libpq's password file (~/.pgpass, "
       "%APPDATA%\\postgresql\\pgpass.conf) or PGPASSWORD"},
      {{"--receipts-init", "host=db password=pw", nullptr},
       "--receipts-init takes no password: put it in libpq's password file (~/.pgpass, "
       "%APPDATA%\\postgresql\\pgpass.conf) or PGPASSWORD"},
      {{"--receipts-init", "postgresql://db/r", "--port", "COM4", nullptr},
       "--receipts-init and --port exclude each other"},
      {{"--receipts-from", "postgresql://db/r", nullptr}, "--receipts-from goes with --history"},
      {{"--serial", "1", nullptr}, "--serial goes with --history"},
      {{"--history", "--receipts-from", "postgresql://db/r", "--since=12/01/2026", nullptr},
       "--since takes a day as YYYY-MM-DD"},
      {{"--history", "--receipts-to", "postgresql://db/r", nullptr},
       "--receipts-to goes with an update"},
      {{"--port", "COM4", "--receipts-to", nullptr}, "--receipts-to takes a value"},
      {{"--port", "COM4", "--no-history", "--receipts-to=postgresql://db/r", nullptr},
       "--receipts-to and --no-history exclude each other"},
  };
  for (const auto& c : wrong) EXPECT_EQ(Parse(c.words).error, c.error) << c.words[0];
  // The usage of both builds names every receipts option and the variable.
  for (const bool terminal : {true, false}) {
    for (const char* option : {"--receipts-to", "--receipts-init", "--receipts-from", "--serial",
                               "--since", "KST90_RECEIPTS_TO"}) {
      EXPECT_NE(Usage(terminal).find(option), std::string::npos) << option;
    }
  }
  // KST90_LIBPQ is checked only in the non-terminal usage.
  EXPECT_NE(Usage(false).find("KST90_LIBPQ"), std::string::npos);
}
