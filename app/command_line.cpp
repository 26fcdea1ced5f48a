/*
 * Turns the program's arguments into a CommandLine and builds its help text. ParseCommandLine
 * walks argv once, splits each word into an option name and an optional value, fills the matching
 * fields and records every name in order in a list. It then runs the cross-checks in a fixed
 * order: exclusions, --list-ports, --info, several ports, batch runs, receipts, station, history
 * filters. Each check runs only while no error is set, so the first failing check sets the
 * message. AcceptedOptions and the value rules read the kOptions table, but each option also needs
 * its own branch in ParseCommandLine.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "link/Com_p04.h"
#include "platform/com_name.h"
#include "receipts/pq_session.h"

namespace {

// The rate --fast sets, the same 115200 that Usage names.
constexpr std::int32_t kFastRate = 115200;

// One of the loader's line rates, in decimal; 0 otherwise.
std::int32_t LoaderRate(std::string_view text) {
  std::int32_t rate = 0;
  // from_chars needs the whole text to be decimal digits: "9600x" stops early and "+9600" fails at
  // once, so both give 0, as does a value too large for int32.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return CP04::IsLoaderRate(rate) ? rate : 0;
}

// Every option the program takes; --help, the manual and the docs name
// the same set (the command-line test holds them to it).
struct OptionName {
  std::string_view name;
  bool value;          // takes a value: the next word or after "="
  bool terminal_only;  // only where the build has a terminal front end
};
// The value flag decides how a word is split in ParseCommandLine. A name listed here but without a
// branch there still ends in "unknown option"; terminal_only only filters AcceptedOptions.
constexpr OptionName kOptions[] = {
    {"--terminal", false, true},      {"--plain", false, true},
    {"--help", false, false},         {"-h", false, false},
    {"--yes", false, false},          {"--no", false, false},
    {"--lang", true, false},          {"--port", true, false},
    {"--baud", true, false},          {"--trace", true, false},
    {"--fast", false, false},         {"--reinstall", false, false},
    {"--info", false, false},         {"--history", false, false},
    {"--no-history", false, false},   {"--all-adapters", false, false},
    {"--json", false, false},         {"--quiet", false, false},
    {"--version", false, false},      {"--list-ports", false, false},
    {"--verify", false, false},       {"--station", false, false},
    {"--no-verify", false, false},    {"--columns", true, false},
    {"--serial", true, false},        {"--since", true, false},
    {"--failed", false, false},       {"--station-id", true, false},
    {"--operator", true, false},      {"--report", true, false},
    {"--receipts-to", true, false},   {"--receipts-init", true, false},
    {"--receipts-from", true, false},
};

// Linear search by exact name; nullptr for any name not in the table.
const OptionName* FindOption(std::string_view name) {
  for (const OptionName& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Both helpers give false for an unknown name, so "--foo=1" is not refused as taking no value but
// reaches the unknown-option branch.
bool TakesValue(std::string_view name) {
  const OptionName* option = FindOption(name);
  return option != nullptr && option->value;
}

bool TakesNoValue(std::string_view name) {
  const OptionName* option = FindOption(name);
  return option != nullptr && !option->value;
}

// Options that cannot go together: the second would be ignored or undo the first.
constexpr std::array<std::pair<std::string_view, std::string_view>, 29> kExclusive = {{
    {"--yes", "--no"},
    {"--history", "--info"},
    {"--history", "--port"},
    {"--history", "--yes"},
    {"--history", "--no"},
    {"--history", "--fast"},
    {"--history", "--baud"},
    {"--history", "--reinstall"},
    {"--history", "--trace"},
    {"--history", "--no-history"},
    {"--history", "--verify"},
    {"--info", "--verify"},
    {"--info", "--yes"},
    {"--info", "--no"},
    {"--info", "--fast"},
    {"--info", "--baud"},
    {"--info", "--all-adapters"},
    {"--info", "--json"},
    {"--info", "--quiet"},
    {"--history", "--all-adapters"},
    {"--all-adapters", "--port"},
    {"--json", "--quiet"},
    {"--station", "--info"},
    {"--station", "--history"},
    {"--station", "--reinstall"},
    {"--station", "--quiet"},
    {"--station", "--yes"},
    {"--station", "--no"},
    {"--verify", "--no-verify"},
}};

// Pairs are tried in table order, not argument order. "--info --yes --history" reports "--history
// and --info", because that pair comes before "--info", "--yes".
std::string ExclusionError(const std::vector<std::string_view>& seen) {
  // seen holds option names only, never their values, so a value such as "--yes" after "--trace="
  // cannot count as given.
  const auto given = [&seen](std::string_view name) {
    for (const std::string_view word : seen) {
      if (word == name) return true;
    }
    return false;
  };
  for (const auto& [first, second] : kExclusive) {
    if (given(first) && given(second)) {
      return std::string(first) + " and " + std::string(second) + " exclude each other";
    }
  }
  return {};
}

// --list-ports prints and stops: any other option but these would be ignored.
std::string ListPortsError(const std::vector<std::string_view>& seen) {
  // The first name, in argument order, outside --list-ports, --lang, --terminal and --plain is
  // reported; the value of --lang is not in seen.
  for (const std::string_view word : seen) {
    if (word != "--list-ports" && word != "--lang" && word != "--terminal" && word != "--plain")
      return "--list-ports and " + std::string(word) + " exclude each other";
  }
  return {};
}

// A run without the wizard's screens (several ports, --json, --quiet) has no
// box to answer, and --json or --quiet print nothing that --plain would
// change: such options would be ignored.
std::string BatchError(const CommandLine& command_line, const std::vector<std::string_view>& seen) {
  // The name in the message is chosen with --json first, then --quiet, then --all-adapters; when
  // Batch() holds with none of them, it says "several --port". "--json --port COM3 --yes" gives
  // "--json and --yes exclude each other".
  if (!command_line.Batch()) return {};
  const std::string_view run = command_line.json           ? "--json"
                               : command_line.quiet        ? "--quiet"
                               : command_line.all_adapters ? "--all-adapters"
                                                           : "several --port";
  for (const std::string_view word : seen) {
    if (word == "--yes" || word == "--no" ||
        (word == "--plain" && (command_line.json || command_line.quiet)))
      return std::string(run) + " and " + std::string(word) + " exclude each other";
  }
  return {};
}

// YYYY-MM-DD, as --since takes it.
bool IsDay(std::string_view text) {
  // Checks the shape only: "9999-99-99" passes, since month and day ranges are not looked at.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// The receipts' options: each URI without a password, and each with the
// run that uses it.
std::string ReceiptsError(const CommandLine& command_line,
                          const std::vector<std::string_view>& seen) {
  // URIs are checked in the order to, init, from, and the first one holding a password is
  // reported.
  for (const auto& [name, uri] : {std::pair{"--receipts-to", &command_line.receipts_to},
                                  std::pair{"--receipts-init", &command_line.receipts_init},
                                  std::pair{"--receipts-from", &command_line.receipts_from}}) {
    if (receipts::HasPassword(*uri)) {
      return std::string(name) +
             " takes no password: put it in libpq's password file (~/.pgpass, "
             "%APPDATA%\\postgresql\\pgpass.conf) or PGPASSWORD";
    }
  }
  // --receipts-init stands alone, apart from --lang and --terminal; any other name seen, in
  // argument order, is reported.
  if (!command_line.receipts_init.empty()) {
    for (const std::string_view word : seen) {
      if (word != "--receipts-init" && word != "--lang" && word != "--terminal")
        return "--receipts-init and " + std::string(word) + " exclude each other";
    }
  }
  if (!command_line.receipts_from.empty() && !command_line.history)
    return "--receipts-from goes with --history";
  // With both --serial and --since but no --history, the message names --serial.
  if ((!command_line.history_serial.empty() || !command_line.history_since.empty()) &&
      !command_line.history)
    return std::string(command_line.history_serial.empty() ? "--since" : "--serial") +
           " goes with --history";
  if (!command_line.history_since.empty() && !IsDay(command_line.history_since))
    return "--since takes a day as YYYY-MM-DD";
  if (!command_line.receipts_to.empty() &&
      (command_line.history || command_line.info || command_line.list_ports))
    return "--receipts-to goes with an update";
  // The server gets the receipts the history records.
  if (!command_line.receipts_to.empty() && command_line.no_history)
    return "--receipts-to and --no-history exclude each other";
  return {};
}

// A device path rather than a port name: /dev/ttyUSB0, or \\.\COM4 on Windows.
bool IsDevicePath(std::string_view text) {
  // Any slash or backslash makes a path: "/dev/ttyUSB0" and "\\.\COM4" do, "COM4" does not.
  return text.find_first_of("/\\") != text.npos;
}

}  // namespace

// Keeps the order of kOptions; a build without a terminal front end leaves out --terminal and
// --plain.
std::vector<std::string> AcceptedOptions(bool terminal) {
  std::vector<std::string> names;
  for (const OptionName& option : kOptions) {
    if (terminal || !option.terminal_only) names.emplace_back(option.name);
  }
  return names;
}

// The terminal flag adds the terminal-only options, the --port PATH form, the POSIX environment
// variables and the XDG history path. Without it, the text gets the KST90_LIBPQ line and the
// %LOCALAPPDATA% path instead.
std::string Usage(bool terminal) {
  std::string usage = "Usage: Kst90VIIMj3_5Daz [options]\n\nOptions:\n";
  if (terminal)
    usage +=
        "  --terminal        run in the terminal even where a display is available\n"
        "  --plain           in the terminal, a plain line for each change, never\n"
        "                    redrawn in place (for screen readers and logs; also when\n"
        "                    TERM=dumb)\n";
  usage +=
      "  --lang fr|en      the wizard's language, over the settings file's\n"
      "  --port COMn       pick serial port COMn and start the update at once; given\n"
      "                    more than once, update the devices on every one at once\n";
  if (terminal)
    usage +=
        "  --port PATH       the same with the port of device PATH, such as /dev/ttyUSB0\n"
        "                    or /dev/kst90-adapter\n";
  usage +=
      "  --all-adapters    update at once the devices on every port of the maker's\n"
      "                    adapter\n"
      "  --json            with --port or --all-adapters: no screens, a JSON line per\n"
      "                    event and port on standard output\n"
      "  --quiet           the same, but only a summary line per port\n"
      "  --station         with --port or --all-adapters: a production station, until\n"
      "                    Ctrl-C or SIGTERM; each port updates device after device,\n"
      "                    each one checked with --verify, as it is switched on; the\n"
      "                    maker's adapters plugged in meanwhile join with\n"
      "                    --all-adapters. A first Ctrl-C takes no new device and lets\n"
      "                    the units under way finish, a second one cuts them short\n"
      "  --no-verify       with --station: without --verify\n"
      "  --station-id ID, --operator NAME\n"
      "                    with --station: named in the shift report\n"
      "  --report FILE     with --station: the shift report, a CSV line per unit as\n"
      "                    it ends, the totals at the end, and FILE.txt to print\n"
      "  --yes, --no       answer every Yes/No message box so, close every OK box,\n"
      "                    and end the run once the update attempt has ended\n"
      "  --fast            program at 115200 baud, the rows back to back (9600 if the\n"
      "                    device does not follow)\n"
      "  --baud RATE       the same at RATE: 4800, 9600, 14400, 19200, 38400, 56000,\n"
      "                    57600, 115200, 128000 or 256000\n"
      "  --reinstall       also program a device that already has 3.5\n"
      "  --verify          read back every data byte the image wrote before the\n"
      "                    version stamp, and the stamp after it; a difference ends\n"
      "                    the update without the stamp. The loader cannot read its\n"
      "                    program memory: --verify proves the data memory and the\n"
      "                    stamp, not the program words. The result screen then says\n"
      "                    what was read back; Kst90Verify=1; in ZerbiumV1.CFG asks\n"
      "                    for it as well\n"
      "  --trace FILE      append every byte to and from the device to FILE\n"
      "  --info            with --port: show the device and what the wizard would do,\n"
      "                    and stop\n"
      "  --history         print the update history and stop: every column, as a\n"
      "                    table as wide as the terminal allows, else a block of\n"
      "                    lines per attempt; with --json a JSON object per attempt\n"
      "  --columns LIST    with --history: only these columns, by key joined by\n"
      "                    commas (when, port, serial, words, stamp, holds, ...)\n"
      "  --serial S        with --history: only the attempts on serial number S\n"
      "  --since DATE      with --history: only the attempts from DATE (YYYY-MM-DD) on\n"
      "  --failed          with --history: only the attempts that did not update\n"
      "  --no-history      do not record this run's update attempts in the history\n"
      "  --receipts-to URI also send every attempt's receipt to the PostgreSQL\n"
      "                    database at URI; while it cannot be reached they wait on\n"
      "                    disk and go when it can\n"
      "  --receipts-init URI  create or update the receipts' tables there, and stop\n"
      "  --history --receipts-from URI [--serial S] [--since YYYY-MM-DD]\n"
      "                    the auditor's questions to that database: units per\n"
      "                    station and day, first-pass yield, units updated more\n"
      "                    than once, and with --serial that unit's attempts\n"
      "  --list-ports      list the serial ports (COM name, maker's adapter, USB ids,\n"
      "                    path) and stop\n"
      "  --version         print the program's version and stop\n"
      "  --help, -h        show this and stop\n"
      "An option's value may also follow an equals sign: --port=COM4.\n";
  usage += terminal ? "--port, --yes and --no run in the terminal.\n"
                    : "--port with --yes or --no runs unattended and ends with the update.\n";
  usage +=
      "\nExit status:\n"
      "   0  updated, --help, --version, --list-ports, --history, or --info on a\n"
      "      device the wizard would update\n"
      "   1  quit by the user: no attempt, or one cut short (Quit, a signal)\n"
      "   2  start-up error: a wrong option, the program's error box, the --port\n"
      "      port not listed or a --port path that names no port, a --trace file\n"
      "      that cannot be written, or a history or port map that cannot be read\n"
      "   3  transmission failure\n"
      "   4  the device did not answer within the power-on wait, or its port could\n"
      "      not be opened\n"
      "   5  --verify: the device holds other data than was written (no stamp)\n"
      "   6  several ports or --station: nothing failed, but receipts are not in\n"
      "      the update history yet (they are written by the next run)\n"
      "  10  refused: not the right device\n"
      "  11  refused: serial number out of range\n"
      "  12  refused: already updated, or a newer version installed\n"
      "  13  refused: wrong hardware variant\n"
      "  14  refused: firmware too old to be updated\n"
      "Several ports at once: 0 when every device was updated, otherwise the status\n"
      "of the first port, in the order given, whose device was not.\n"
      "--station: 0 when no unit failed (refusals are no failures), otherwise the\n"
      "status of the first unit that failed (3, 5, or 1 for one cut short).\n";
  usage +=
      "\nEnvironment:\n"
      "  KST90_NO_HISTORY=1  the same as --no-history (any value but empty or 0)\n"
      "  KST90_RECEIPTS_TO=URI  the same as --receipts-to URI\n"
      "  PGPASSWORD, PGPASSFILE, PGSSLMODE...  libpq's, for the receipts' server\n";
  if (!terminal) usage += "  KST90_LIBPQ=PATH  libpq.dll, else the one beside the program\n";
  if (terminal)
    usage +=
        "  XDG_DATA_HOME       where the history is kept (see Files)\n"
        "  KST90_COM_DIR       the folder of COM names, links to devices (COM4 ->\n"
        "                      /dev/ttyUSB0); else $XDG_RUNTIME_DIR/kst90-com, else\n"
        "                      $HOME/.kst90-com\n"
        "  XDG_RUNTIME_DIR     see KST90_COM_DIR\n"
        "  KST90_WINDOWS_DIR   the folder whose ZerbiumV1.CFG gives the language; else\n"
        "                      $WINEPREFIX/drive_c/windows, else\n"
        "                      $HOME/.wine/drive_c/windows\n"
        "  WINEPREFIX          see KST90_WINDOWS_DIR\n"
        "  HOME                see XDG_DATA_HOME, KST90_COM_DIR, KST90_WINDOWS_DIR\n"
        "  DISPLAY, WAYLAND_DISPLAY  either set: the window, else the terminal\n"
        "  TERM=dumb           the same as --plain\n";
  usage += "\nFiles:\n";
  usage += terminal ? "  $XDG_DATA_HOME/kst90/history.csv (~/.local/share/kst90/history.csv when\n"
                      "  it is not set): the update history, a line for every update attempt\n"
                    : "  %LOCALAPPDATA%\\kst90\\history.csv: the update history, a line for every\n"
                      "  update attempt\n";
  return usage;
}

// Index 0 of argv is skipped as the program's name. The loop ends at the first error set in a
// branch.
CommandLine ParseCommandLine(int argc, const char* const* argv, bool terminal) {
  CommandLine result;
  std::vector<std::string_view> seen;
  for (int i = 1; i < argc && result.error.empty(); ++i) {
    std::string_view word = argv[i];
    // "--name=value", or "--name value" where the value is no option itself.
    std::optional<std::string_view> value;
    // Only words starting with "--" are split, at the first '=': "--trace=a=b" gives the file
    // "a=b", and "--yes=1" gives "--yes takes no value".
    if (const std::size_t equals = word.find('='); word.starts_with("--") && equals != word.npos) {
      value = word.substr(equals + 1);
      word = word.substr(0, equals);
      if (TakesNoValue(word)) {
        result.error = std::string(word) + " takes no value";
        break;
      }
    } else if (TakesValue(word) && i + 1 < argc &&
               !std::string_view(argv[i + 1]).starts_with("--")) {
      value = argv[++i];
    }
    const std::string_view text = value.value_or("");
    // The name is recorded after the split and before any check, duplicates included, so the later
    // checks see every option given.
    seen.push_back(word);
    // Without a terminal front end, --terminal and --plain match no branch and end as unknown
    // options.
    if (word == "--terminal" && terminal) {
      result.front_end.terminal = true;
    } else if (word == "--plain" && terminal) {
      result.front_end.plain = true;
      result.front_end.terminal = true;
    } else if (word == "--help" || word == "-h") {
      result.help = true;
    } else if (word == "--yes" || word == "--no") {
      // A later --yes or --no would overwrite the answer, but ExclusionError refuses the two
      // together.
      result.answer = word == "--yes" ? CommandLine::Answer::Yes : CommandLine::Answer::No;
      result.front_end.terminal = true;
    } else if (word == "--lang") {
      // Only lowercase "fr" and "en", giving 0 and 1; "--lang FR" is refused.
      if (text == "fr") {
        result.language = 0;
      } else if (text == "en") {
        result.language = 1;
      } else {
        result.error = "--lang takes fr or en";
      }
    } else if (word == "--fast") {
      // --fast and --baud write the same fields, so the later one wins: "--baud 9600 --fast"
      // programs at 115200.
      result.update.programming_rate = kFastRate;
      result.update.whole_commands = true;
    } else if (word == "--baud") {
      result.update.programming_rate = LoaderRate(text);
      result.update.whole_commands = true;
      if (result.update.programming_rate == 0)
        result.error = "--baud takes one of the loader's rates";
    } else if (word == "--port") {
      // A port name that ParseComName cannot read gives 0. The duplicate check compares COM
      // numbers, so "--port com4 --port COM4" is refused only if ParseComName reads both as 4.
      const int port = platform::ParseComName(text, platform::ComCase::Any).value_or(0);
      if (port != 0 &&
          std::find(result.ports.begin(), result.ports.end(), port) != result.ports.end()) {
        result.error = "COM" + std::to_string(port) + " is given twice";
        break;
      }
      if (port != 0) {
        result.ports.push_back(port);
        // ports and port_paths grow together, so index i of both describes the same --port: a COM
        // number with an empty path, or 0 with the device path.
        result.port_paths.emplace_back();
      } else if (IsDevicePath(text)) {
        // Only the platform knows which COM port a path is.
        if (terminal) {
          result.ports.push_back(0);
          result.port_paths.emplace_back(text);
        } else {
          result.error =
              "--port takes a port name such as COM4, not a device path: " + std::string(text);
        }
      } else {
        result.error = "--port takes a port name, COM1 to COM255";
      }
      result.front_end.terminal = true;
    } else if (word == "--reinstall") {
      result.update.reinstall = true;
    } else if (word == "--verify") {
      result.update.verify = true;
    } else if (word == "--station") {
      result.station = true;
    } else if (word == "--no-verify") {
      result.no_verify = true;
    } else if (word == "--station-id" || word == "--operator" || word == "--report") {
      (word == "--station-id" ? result.station_id
       : word == "--operator" ? result.operator_name
                              : result.report) = text;
      if (text.empty()) result.error = std::string(word) + " takes a value";
    } else if (word == "--trace") {
      result.trace = text;
      if (result.trace.empty()) result.error = "--trace takes a file name";
    } else if (word == "--info") {
      result.info = true;
    } else if (word == "--history") {
      result.history = true;
    } else if (word == "--no-history") {
      result.no_history = true;
    } else if (word == "--all-adapters") {
      result.all_adapters = true;
    } else if (word == "--json") {
      result.json = true;
    } else if (word == "--quiet") {
      result.quiet = true;
    } else if (word == "--version") {
      result.version = true;
    } else if (word == "--list-ports") {
      result.list_ports = true;
    } else if (word == "--receipts-to" || word == "--receipts-init" || word == "--receipts-from") {
      std::string& field = word == "--receipts-to"     ? result.receipts_to
                           : word == "--receipts-init" ? result.receipts_init
                                                       : result.receipts_from;
      field = text;
      if (field.empty()) result.error = std::string(word) + " takes a value";
    } else if (word == "--columns") {
      result.history_columns = text;
      if (text.empty()) result.error = "--columns takes column names joined by commas";
    } else if (word == "--serial") {
      result.history_serial = text;
      if (text.empty()) result.error = "--serial takes a serial number";
    } else if (word == "--since") {
      result.history_since = text;
      if (text.empty()) result.error = "--since takes a date, YYYY-MM-DD";
    } else if (word == "--failed") {
      result.history_failed = true;
    } else {
      // The message quotes the whole argument, so "--foo=1" is shown as it was typed, not as
      // "--foo".
      result.error = "unknown option " + std::string(argv[i]);
    }
  }
  if (result.error.empty()) result.error = ExclusionError(seen);
  if (result.error.empty() && result.list_ports) result.error = ListPortsError(seen);
  // The first --port becomes the update's port, or 0 when it was a device path, even when an error
  // is already set.
  if (!result.ports.empty()) result.update.port = result.ports.front();
  const bool port_given = !result.ports.empty();
  // A device path counts as a given port here.
  if (result.error.empty() && result.info && !port_given) {
    result.error = "--info needs --port COMn";
  }
  if (result.error.empty() && result.ports.size() > 1) {
    // One device's options: they name one port.
    if (result.info) result.error = "--info takes one --port";
    // When both hold, the --trace message is written second and is the one reported.
    if (!result.trace.empty()) result.error = "--trace takes one --port";
  }
  // One trace file names one port's bytes; every adapter's would mix in it.
  if (result.error.empty() && result.all_adapters && !result.trace.empty())
    result.error = "--trace takes one --port, not --all-adapters";
  if (result.error.empty()) result.error = BatchError(result, seen);
  if (result.error.empty()) result.error = ReceiptsError(result, seen);
  // Runs only when all earlier checks passed. With --all-adapters and --trace, the earlier check
  // has already set its error.
  if (result.error.empty() && result.station) {
    if (result.ports.empty() && !result.all_adapters) {
      result.error = "--station needs --port COMn or --all-adapters";
    } else if (!result.trace.empty() && result.ports.size() != 1) {
      result.error = "--trace takes one --port";
    }
    // Every unit is read back unless the station is told otherwise.
    result.update.verify = !result.no_verify;
  }
  if (result.error.empty() && result.no_verify && !result.station)
    result.error = "--no-verify goes with --station";
  if (result.error.empty() && !result.history) {
    // The loop does not stop, so with several filters the last in argument order is reported:
    // "--serial X --failed" gives "--failed goes with --history".
    for (const std::string_view word : seen) {
      if (word == "--columns" || word == "--serial" || word == "--since" || word == "--failed")
        result.error = std::string(word) + " goes with --history";
    }
  }
  if (result.error.empty() && !result.station) {
    // With several station options, the last of these three assignments sets the message, so
    // --report is named before the others.
    if (!result.station_id.empty()) result.error = "--station-id goes with --station";
    if (!result.operator_name.empty()) result.error = "--operator goes with --station";
    if (!result.report.empty()) result.error = "--report goes with --station";
  }
  // --json and --quiet also go with --history, which prints its attempts as JSON objects.
  if (result.error.empty() && (result.json || result.quiet) && result.ports.empty() &&
      !result.all_adapters && !result.history) {
    result.error =
        std::string(result.json ? "--json" : "--quiet") + " needs --port COMn or --all-adapters";
  }
  // Nobody needs to be at the window: the boxes are answered or close by themselves.
  result.front_end.unattended = port_given && result.answer != CommandLine::Answer::Ask;
  return result;
}
