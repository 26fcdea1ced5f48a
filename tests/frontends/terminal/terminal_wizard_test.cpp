// The wizard on the terminal backend, in virtual time: whole updates driven
// by --port and by scripts, the exit status of every way a run ends, the
// progress display, input that ends or waits for its screen, and signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "forms/terminal/interrupt.h"
#include "testkit/terminal_run.h"
#include "testkit/update_fixture.h"
#include "update/outcome_table.h"

namespace {

using forms::ModalResult;
using kst_test::Count;
using kst_test::TerminalRun;

struct OutcomeCase {
  const char* label;
  sim::DeviceConfig config;
  sim::Faults faults;
  std::optional<ModalResult> answer;  // --yes / --no
  int status;
  const char* last_box;  // the start of the text of the box shown; "" for none
  std::int32_t language = -1;
};

sim::DeviceConfig Version(std::uint8_t major, std::uint8_t minor) {
  return sim::DeviceConfig{.version_major = major, .version_minor = minor};
}

void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << c.label;
}

class OutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

// With --port the terminal goes through steps 1 to 6 by itself; the input
// is empty from the start, yet the run goes on until the update has ended.
TEST_P(OutcomeTest, ExitStatusSaysHowTheUpdateEnded) {
  const OutcomeCase& c = GetParam();
  TerminalRun run;
  run.AddDevice(c.config).faults() = c.faults;
  run.update.port = 4;
  run.options.yes_no_answer = c.answer;
  run.language = c.language;
  EXPECT_EQ(run.Run(""), c.status) << run.Output();
  const std::string output = run.Output();
  EXPECT_NE(output.find(c.language == 1 ? "-> Connection" : "-> Connexion"), std::string::npos)
      << output;
  const std::string box(c.last_box);
  const int boxes = Count(output, "[Erreur]\n") + Count(output, "[Information]\n");
  EXPECT_EQ(boxes, box.empty() ? 0 : 1) << output;
  if (!box.empty()) {
    EXPECT_TRUE(output.find("[Erreur]\n" + box) != std::string::npos ||
                output.find("[Information]\n" + box) != std::string::npos)
        << output;
  }
  // Every ending says what the device holds and what to do next; only a
  // transmission failure has more to say than its box: the operation, once.
  EXPECT_EQ(Count(run.errors.str(), "\n"), c.status == kExitTransmissionFailure ? 3 : 2)
      << run.errors.str();
  EXPECT_EQ(Count(run.errors.str(), c.language == 1 ? "now holds: " : "contient maintenant : "), 1)
      << run.errors.str();
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeTest,
    ::testing::Values(OutcomeCase{"Updated", {}, {}, std::nullopt, kExitUpdated, ""},
                      OutcomeCase{"WrongDevice",
                                  {.identity = "P05"},
                                  {},
                                  ModalResult::No,
                                  kExitWrongDevice,
                                  "L'appareil n'est pas un appareil"},
                      OutcomeCase{"SerialNumber",
                                  {.serial_number = 399999999},
                                  {},
                                  ModalResult::No,
                                  kExitSerialNumber,
                                  "Le num\xC3\xA9ro de s\xC3\xA9rie"},
                      OutcomeCase{"AlreadyUpdated",
                                  Version(kInstalledMajor, kInstalledMinor),
                                  {},
                                  ModalResult::No,
                                  kExitNotOlder,
                                  "Votre Satellite de la KST90 SII a d\xC3\xA9j\xC3\xA0"},
                      OutcomeCase{"NewerInstalled",
                                  Version(4, 0),
                                  {},
                                  ModalResult::Yes,
                                  kExitNotOlder,
                                  "Votre Satellite de la KST90 SII a une mise"},
                      OutcomeCase{"WrongVariant",
                                  {.variant = 5},
                                  {},
                                  ModalResult::Yes,
                                  kExitWrongVariant,
                                  "L'appareil n'est pas pour cette version"},
                      OutcomeCase{"WrongVariantInEnglish",
                                  {.variant = 0},
                                  {},
                                  ModalResult::No,
                                  kExitWrongVariant,
                                  "This version of is not for this device.",
                                  1},
                      OutcomeCase{"TooOld",
                                  Version(1, 9),
                                  {},
                                  ModalResult::No,
                                  kExitTooOld,
                                  "L'appareil Satellite de la KST90 SII ne peut pas"},
                      OutcomeCase{"SwitchedOff",
                                  {},
                                  sim::Faults{.silent = true},
                                  ModalResult::Yes,
                                  kExitPowerOnTimeout,
                                  "Echec \xC3\xA0 la connexion"},
                      OutcomeCase{"SilentWhileProgramming",
                                  {},
                                  sim::Faults{.silent_after_bytes = 3000},
                                  ModalResult::No,
                                  kExitTransmissionFailure,
                                  "Un Probl\xC3\xA8me de transmission"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& tested) { return tested.param.label; });

struct ImageCase {
  std::uint8_t variant;
  const char* hex_file;
};

void PrintTo(const ImageCase& c, std::ostream* out) {
  *out << "variant " << int{c.variant} << ", " << c.hex_file;
}

class FullUpdateTest : public ::testing::TestWithParam<ImageCase> {};

// A whole update typed ahead as a script, in English: the answers wait for
// the screens that offer them, the last one ("n", No on step 10) through
// the programming, which no key offers.
TEST_P(FullUpdateTest, ScriptTypedAheadUpdatesTheDeviceAndQuitsOnNo) {
  TerminalRun run;
  sim::LoaderDevice& device = run.AddDevice({.variant = GetParam().variant});
  const sim::LoaderDevice before({.variant = GetParam().variant});
  EXPECT_EQ(run.Run("2\nn\nn\nn\nn\nCOM4\nNext\nc\nn\n"), kExitUpdated) << run.Output();

  const kst_test::DeviceMemories expected =
      kst_test::ExpectedAfterUpdate(GetParam().hex_file, before);
  EXPECT_EQ(device.program(), expected.program);
  EXPECT_EQ(device.data(), expected.data);
  const std::string output = run.Output();
  EXPECT_NE(output.find("Successful update\n"), std::string::npos) << output;
  EXPECT_NE(output.find("-> No\n"), std::string::npos);
  // On a pipe the bar is printed once a tenth: 0 % to 100 %.
  EXPECT_EQ(Count(output, "[########################################] 100 %"), 1) << output;
  EXPECT_EQ(Count(output, "]  10 %") + Count(output, "]  50 %"), 2);
  EXPECT_EQ(Count(output, "Step n\xC2\xB0 9 of 10"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothImages, FullUpdateTest,
                         ::testing::Values(ImageCase{1, "firmware_a.hex"},
                                           ImageCase{4, "firmware_b.hex"}),
                         [](const ::testing::TestParamInfo<ImageCase>& tested) {
                           return "Variant" + std::to_string(tested.param.variant);
                         });

// On a terminal the bar is redrawn in place, and the screen it stands on
// is not printed again for it.
TEST(TerminalProgressTest, LiveBarIsRedrawnInPlace) {
  TerminalRun run;
  run.AddDevice();
  run.update.port = 4;
  run.options.live_output = true;
  EXPECT_EQ(run.Run(""), kExitUpdated);
  const std::string output = run.Output();
  EXPECT_GT(Count(output, "\r\x1b[K["), 300) << output.substr(0, 3000);
  EXPECT_EQ(Count(output, "Etape n\xC2\xB0 9 sur 10"), 1);
  // The power-on wait shows its bar too, hidden as it is on the window.
  EXPECT_NE(output.find("\r\x1b[K[##......................................]   5 %"),
            std::string::npos);
}

// What a terminal shows of output, with the line scrolled off kept: line
// ends, carriage returns, clearing to the line's end and moving up and
// down; other escape sequences (bold, italic) show nothing.
std::vector<std::string> Shown(const std::string& output) {
  std::vector<std::string> rows(1);
  std::size_t row = 0;
  std::size_t column = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7E)) ++end;
      const std::string argument = output.substr(i + 2, end - i - 2);
      const std::size_t count = argument.empty() ? 1 : std::stoul(argument);
      if (output[end] == 'A') row -= std::min(row, count);
      if (output[end] == 'B') row += count;
      if (output[end] == 'K') rows[row].resize(std::min(rows[row].size(), column));
      if (rows.size() <= row) rows.resize(row + 1);
      i = end;
    } else if (c == '\n') {
      if (rows.size() <= ++row) rows.resize(row + 1);
      column = 0;
    } else if (c == '\r') {
      column = 0;
    } else {
      if (rows[row].size() <= column) rows[row].resize(column + 1, ' ');
      rows[row][column++] = c;
    }
  }
  return rows;
}

// On a terminal the screen stays in sight above the bar: the line that
// tells the progress in figures follows the bar rather than keep the
// figure of the start.
TEST(TerminalProgressTest, LiveCaptionOfTheBarFollowsIt) {
  TerminalRun run;
  run.AddDevice();
  run.update.port = 4;
  run.language = 1;
  run.options.live_output = true;
  EXPECT_EQ(run.Run(""), kExitUpdated);
  const std::string caption = "Update progression : ";
  std::string last;
  for (const std::string& row : Shown(run.Output())) {
    if (row.rfind(caption, 0) == 0) last = row;
  }
  ASSERT_FALSE(last.empty()) << run.Output().substr(0, 3000);
  EXPECT_GE(std::stod(last.substr(caption.size())), 99.0) << last;
  EXPECT_EQ(Count(run.Output(), "Step n\xC2\xB0 9 of 10"), 1);
}

TEST(TerminalInputTest, KeysSelectByNumberAndSkipEscapeSequences) {
  TerminalRun run;
  std::vector<platform::SerialPortMapValue> ports;
  for (int com = 1; com <= 12; ++com) {
    ports.push_back({"\\Device\\Serial" + std::to_string(com), "COM" + std::to_string(com)});
  }
  run.port_map.Set(ports);
  run.options.key_input = true;
  // An arrow key, then 2 (English) at once since no list entry 20 exists;
  // Next four times; entries 1 and 12 on the port list of twelve.
  EXPECT_EQ(run.Run("\x1b[B2nnnn1\r12\x1bx"), kExitQuit) << run.Output();
  const std::string output = run.Output();
  EXPECT_NE(output.find("-> 2) English"), std::string::npos) << output;
  EXPECT_NE(output.find("-> 1) COM1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("-> 12) COM9"), std::string::npos) << output;  // sorted as text
  EXPECT_NE(output.find("-> Exit"), std::string::npos) << output;
}

// The about box runs its own loop: the keys after the one that opened it are its own.
TEST(TerminalInputTest, AboutBoxTakesTheKeysThatFollowItsOpening) {
  TerminalRun run;
  EXPECT_EQ(run.Run("a\n\nq\n"), kExitQuit) << run.Output();
  const std::string output = run.Output();
  const auto about = output.find("-> A propos\n");
  const auto ok = output.find("-> Ok\n");
  const auto quit = output.find("-> Quitter\n");
  ASSERT_NE(quit, std::string::npos) << output;
  EXPECT_LT(about, ok);
  EXPECT_LT(ok, quit);
  EXPECT_EQ(Count(output, "Etape n\xC2\xB0 1 sur 10"), 2);  // shown again once the box is gone
}

// --port picks its port even when the list prefers another.
TEST(TerminalInputTest, PortIsPickedOverThePreferredOne) {
  TerminalRun run;
  run.port_map.Set({{"\\Device\\Silabser0", "COM3"}, {"\\Device\\Serial1", "COM4"}});
  run.AddDevice();
  run.update.port = 4;
  EXPECT_EQ(run.Run(""), kExitUpdated) << run.Output();
  EXPECT_NE(run.Output().find(" * 1) COM3 : VORANEX\n   2) COM4\n"), std::string::npos);
  EXPECT_NE(run.Output().find("-> 2) COM4\n"), std::string::npos) << run.Output();
}

TEST(TerminalInputTest, EndOfInputClosesAWaitingScreenAndReportsWhatWasNotUsed) {
  TerminalRun run;
  EXPECT_EQ(run.Run("s\nnothing here\n"), kExitQuit);
  EXPECT_NE(run.Output().find("Etape n\xC2\xB0 2 sur 10"), std::string::npos);
  EXPECT_NE(run.Output().find("(unused input: nothing here)"), std::string::npos);
}

TEST(TerminalInputTest, LanguageFromTheCommandLineOverridesTheSettingsFile) {
  TerminalRun run;
  run.system.files["C:\\WINDOWS\\ZerbiumV1.CFG"] = "Langue=1;";
  run.language = 0;
  EXPECT_EQ(run.Run(""), kExitQuit);
  EXPECT_NE(run.Output().rfind("[A] propos  [Q]uitter  <[S]uivant>"), std::string::npos)
      << run.Output();
}

TEST(TerminalInputTest, ErrorBoxOfTheStartUpEndsAsStartUpError) {
  TerminalRun run;
  run.system.locked.insert("C:\\WINDOWS\\ZerbiumV1.CFG");
  EXPECT_EQ(run.Run(""), kExitStartUpError);
  EXPECT_NE(run.Output().find("[Kst90VIIMj3_5Daz]\nImpossible d'ouvrir le fichier"),
            std::string::npos)
      << run.Output();
}

TEST(TerminalInputTest, PortThatNeverShowsUpEndsAsStartUpError) {
  TerminalRun run;
  run.language = 1;  // the wizard's words in English, as the system's advice below
  run.update.port = 7;
  EXPECT_EQ(run.Run(""), kExitStartUpError);
  EXPECT_EQ(run.errors.str(), "COM7: no such serial port\n");
  // With what the system can tell of it (on Windows, the adapter's driver).
  TerminalRun advised;
  advised.language = 1;
  advised.update.port = 7;
  advised.system.port_advice = "install the adapter's driver";
  EXPECT_EQ(advised.Run(""), kExitStartUpError);
  EXPECT_EQ(advised.errors.str(), "COM7: no such serial port\ninstall the adapter's driver\n");
  EXPECT_EQ(advised.system.advised_errors,
            std::vector<std::uint32_t>{platform::kErrorFileNotFound});
}

// In English a Yes/No box still offers [O]ui and [N]on: y is Yes as well.
TEST(TerminalInputTest, BoxTakesYForYesInEnglish) {
  const struct {
    const char* script;
    const char* answer;
    int status;
  } cases[] = {{"y\nc\nn\n", "-> Oui\n", kExitUpdated},
               {"o\nc\nn\n", "-> Oui\n", kExitUpdated},
               {"n\n", "-> Non\n", kExitTransmissionFailure}};
  for (const auto& c : cases) {
    TerminalRun run;
    run.AddDevice().faults() = sim::Faults{.refused_program_word = 5};
    run.update.port = 4;
    run.language = 1;
    EXPECT_EQ(run.Run(c.script), c.status) << c.script << run.Output();
    EXPECT_NE(run.Output().find(c.answer), std::string::npos) << c.script << run.Output();
  }
}

// A lost output (SIGPIPE) does not cut short an update under way, which
// ends unseen; Ctrl-C does.
TEST(TerminalSignalTest, LostOutputLetsTheUpdateFinish) {
  for (const int signal : {SIGPIPE, SIGINT}) {
    TerminalRun run;
    run.AddDevice();
    run.update.port = 4;
    forms::InterruptWatch watch;
    std::raise(signal);
    EXPECT_EQ(run.Run(""), signal == SIGPIPE ? kExitUpdated : kExitQuit) << signal;
  }
}

// A signal ends the run at once, in order; the handlers go with the watch.
TEST(TerminalSignalTest, SignalEndsTheRunAsQuit) {
  TerminalRun run;
  run.AddDevice();
  run.update.port = 4;
  {
    forms::InterruptWatch watch;
    std::raise(SIGINT);
    EXPECT_TRUE(forms::Interrupted());
    EXPECT_EQ(run.Run(""), kExitQuit);
  }
  EXPECT_EQ(run.Output().find("-> "), std::string::npos) << run.Output();
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
