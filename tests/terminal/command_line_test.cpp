// The program's command-line options.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using forms::ModalResult;

// words: up to seven, ended by a null; terminal: as the build has one or not.
CommandLine Parse(const char* const* words, bool terminal = true) {
  // Slot 0 holds the program's name, so the words are copied from index 1 on; the slots left
  // unfilled start out null.
  std::array<const char*, 8> argv{"Kst90VIIMj3_5Daz"};
  int argc = 1;
  // words[argc - 1] is the next word to copy, and the copying stops at its null ending; {"--lang",
  // "en", nullptr} leaves argc at 3.
  while (words[argc - 1] != nullptr) {
    argv[static_cast<std::size_t>(argc)] = words[argc - 1];
    ++argc;
  }
  return ParseCommandLine(argc, argv.data(), terminal);
}

TEST(CommandLineTest, OptionsTakeTheirValues) {
  const char* const all_words[] = {"--terminal", "--lang", "en",   "--port",
                                   "com34",      "--no",   nullptr};
  // Every option at once: "en" gives language 1, the lower-case "com34" still yields port 34, and
  // "--no" sets the preset answer to No.
  const CommandLine all = Parse(all_words);
  EXPECT_TRUE(all.error.empty()) << all.error;
  EXPECT_TRUE(all.front_end.terminal);
  EXPECT_EQ(all.language, 1);
  EXPECT_EQ(all.port, 34);
  EXPECT_EQ(all.front_end.yes_no_answer, ModalResult::No);

  const char* const no_words[] = {nullptr};
  const CommandLine none = Parse(no_words);
  EXPECT_TRUE(none.error.empty());
  EXPECT_FALSE(none.front_end.terminal);
  // With no words, language stays -1 and port stays 0, which mark them as not given.
  EXPECT_EQ(none.language, -1);
  EXPECT_EQ(none.port, 0);
  EXPECT_FALSE(none.front_end.yes_no_answer);

  // "fr" maps to language 0.
  const char* const twice[] = {"--lang", "fr", "--yes", "--yes", nullptr};
  EXPECT_EQ(Parse(twice).language, 0);
  // Launching and answering boxes are the terminal's on Linux.
  EXPECT_TRUE(Parse(twice).front_end.terminal);
  // A port alone, with no answer and no language, also hands the run to the terminal.
  const char* const port_only[] = {"--port", "COM4", nullptr};
  EXPECT_TRUE(Parse(port_only).front_end.terminal);
  // --fast stands for 115200, --baud takes its value from the next word, and a later --baud wins
  // over an earlier --fast; none of these alone selects the terminal.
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
    EXPECT_EQ(parsed.programming_rate, r.rate) << r.words[0];
    EXPECT_FALSE(parsed.front_end.terminal);
  }
  // Without --fast or --baud, programming_rate stays 0.
  EXPECT_EQ(none.programming_rate, 0);
  const char* const help[] = {"--help", nullptr};
  EXPECT_TRUE(Parse(help).help);
}

// A window has nobody at it only when both the port and the answer are given.
TEST(CommandLineTest, PortWithAnAnswerRunsUnattended) {
  const char* const port_yes[] = {"--yes", "--port", "COM4", nullptr};
  const char* const port_only[] = {"--port", "COM4", nullptr};
  const char* const no_only[] = {"--no", nullptr};
  // Whether the run is unattended does not depend on whether the build has a terminal front end.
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
  // The exact error text is checked, so the parser must name the word it did not know.
  EXPECT_EQ(Parse(terminal, false).error, "unknown option --terminal");
  EXPECT_NE(Usage(true).find("--terminal"), std::string::npos);
  EXPECT_EQ(Usage(false).find("--terminal"), std::string::npos);
  EXPECT_EQ(Usage(false).find("in the terminal"), std::string::npos);
}

TEST(CommandLineTest, WrongWordsAreErrors) {
  // Each entry holds up to two words and its null: missing values, an unknown language, COM0 and
  // COM256 as port bounds, a name that is not COM, trailing characters, both answers at once, a
  // rate not in the accepted list, a negative rate, and a bare word with no option.
  const char* const wrong[][3] = {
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
  };
  // words[0] names the failing case in the message.
  for (const auto& words : wrong) EXPECT_FALSE(Parse(words).error.empty()) << words[0];
}

}  // namespace
