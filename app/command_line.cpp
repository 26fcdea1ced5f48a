#include "app/command_line.h"

#include <charconv>
#include <string_view>

#include "link/Com_p04.h"

namespace {

constexpr std::int32_t kFastRate = 115200;

// "COMn" in any case, n from 1 to 255 as the system numbers its ports; 0 otherwise.
int ComNumber(std::string_view name) {
  if (name.size() < 4 || name.size() > 6) return 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if ((name[i] | 0x20) != "com"[i]) return 0;
  }
  int number = 0;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= 255 ? number : 0;
}

// One of the loader's line rates, in decimal; 0 otherwise.
std::int32_t LoaderRate(std::string_view text) {
  std::int32_t rate = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return CP04::IsLoaderRate(rate) ? rate : 0;
}

}  // namespace

std::string Usage(bool terminal) {
  std::string usage = "Usage: Kst90VIIMj3_5Daz [options]\n";
  if (terminal) usage += "  --terminal     run in the terminal even where a display is available\n";
  usage +=
      "  --lang fr|en   the wizard's language, over the settings file's\n"
      "  --port COMn    pick serial port COMn and start the update at once\n"
      "  --yes, --no    answer every Yes/No message box so\n"
      "  --fast         program at 115200 baud, the rows back to back (9600 if the\n"
      "                 device does not follow)\n"
      "  --baud RATE    the same at RATE: 4800, 9600, 14400, 19200, 38400, 56000,\n"
      "                 57600, 115200, 128000 or 256000\n"
      "  --help         show this and stop\n";
  usage += terminal ? "--port, --yes and --no run in the terminal.\n"
                    : "--port with --yes or --no runs unattended and ends with the update.\n";
  return usage;
}

CommandLine ParseCommandLine(int argc, const char* const* argv, bool terminal) {
  CommandLine result;
  for (int i = 1; i < argc && result.error.empty(); ++i) {
    const std::string_view word = argv[i];
    const bool has_value = i + 1 < argc;
    if (word == "--terminal" && terminal) {
      result.front_end.terminal = true;
    } else if (word == "--help" || word == "-h") {
      result.help = true;
    } else if (word == "--yes" || word == "--no") {
      const auto answer = word == "--yes" ? forms::ModalResult::Yes : forms::ModalResult::No;
      if (result.front_end.yes_no_answer && *result.front_end.yes_no_answer != answer) {
        result.error = "--yes and --no exclude each other";
      }
      result.front_end.yes_no_answer = answer;
      result.front_end.terminal = true;
    } else if (word == "--lang") {
      const std::string_view value = has_value ? argv[++i] : "";
      if (value == "fr") {
        result.language = 0;
      } else if (value == "en") {
        result.language = 1;
      } else {
        result.error = "--lang takes fr or en";
      }
    } else if (word == "--fast") {
      result.programming_rate = kFastRate;
    } else if (word == "--baud") {
      result.programming_rate = has_value ? LoaderRate(argv[++i]) : 0;
      if (result.programming_rate == 0) result.error = "--baud takes one of the loader's rates";
    } else if (word == "--port") {
      result.port = has_value ? ComNumber(argv[++i]) : 0;
      if (result.port == 0) result.error = "--port takes a port name, COM1 to COM255";
      result.front_end.terminal = true;
    } else {
      result.error = "unknown option " + std::string(word);
    }
  }
  // Nobody needs to be at the window: the boxes are answered or close by themselves.
  result.front_end.unattended = result.port != 0 && result.front_end.yes_no_answer.has_value();
  return result;
}
