// --info in virtual time against the simulated device: what it prints, its
// status for each verdict, and that it leaves the device as it found it.
#include "service/device_info.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "service/receipt_columns.h"
#include "service/update_history.h"
#include "testkit/simulated_machine.h"
#include "update/outcome_table.h"

namespace {

// Bundles a simulated machine with the output stream, the interrupt predicate and the language;
// Run copies these into DeviceInfoOptions and calls ShowDeviceInfo on the machine's services, so
// set interrupted and language before calling Run, and note that out keeps accumulating if Run is
// called twice.
struct InfoRun : kst_test::SimulatedMachine {
  std::ostringstream out;
  std::function<bool()> interrupted;
  std::int32_t language = platform::kEnglish;

  // By default no reinstall and the adapter's own port; tests pass port 9, where no adapter is
  // attached, to make the open fail.
  int Run(bool reinstall = false, int port = kAdapterCom) {
    DeviceInfoOptions options;
    options.update.port = port;
    options.update.reinstall = reinstall;
    options.interrupted = interrupted;
    options.language = language;
    return ShowDeviceInfo(services, options, out);
  }
};

// Any string contains the empty string, so an empty part always passes; the hint test below
// branches on that.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One row of the parameterised suite: the device's configuration, whether --reinstall is asked,
// the exit status expected, and a fragment the printed verdict must contain.
struct InfoCase {
  const char* label;
  sim::DeviceConfig device;
  bool reinstall;
  int status;
  const char* verdict;
};

class DeviceInfoTest : public ::testing::TestWithParam<InfoCase> {};

// The device's memory is snapshotted before the run and compared after it, so --info must not
// write memory, whatever its verdict.
TEST_P(DeviceInfoTest, PrintsWhatTheWizardWouldDoAndWritesNothing) {
  const InfoCase& c = GetParam();
  InfoRun run;
  sim::LoaderDevice& device = run.AddDeviceOnAdapter(c.device);
  // auto drops any reference, so these are copies taken before the run rather than views that
  // would follow the device.
  const auto program = device.program();
  const auto data = device.data();

  EXPECT_EQ(run.Run(c.reinstall), c.status);
  const std::string text = run.out.str();
  EXPECT_TRUE(Contains(text, c.verdict)) << text;
  // Ten digits, as the device check's screen, the history and a batch show it.
  char serial[16];
  // %010u zero-pads to ten digits, so a serial of 412345678 is printed as 0412345678; the 16-byte
  // buffer holds the ten digits and the terminator.
  std::snprintf(serial, sizeof serial, "%010u", static_cast<unsigned>(c.device.serial_number));
  EXPECT_TRUE(Contains(text, std::string("Serial number:    ") + serial + "\n")) << text;
  EXPECT_TRUE(Contains(text, "Firmware version: " + std::to_string(c.device.version_major) + "." +
                                 std::to_string(c.device.version_minor)))
      << text;
  EXPECT_EQ(device.program(), program);
  EXPECT_EQ(device.data(), data);
  // The session ends as the wizard ends it: 158 "81", the acknowledgement, then 4.
  const auto sent = device.BytesInLog(sim::Direction::kToDevice);
  const std::vector<std::uint8_t> leave{158, '8', '1', 4};
  ASSERT_GE(sent.size(), leave.size());
  // Comparing from the reverse ends requires these four bytes to be the very last sent, in this
  // order; the ASSERT_GE above stops the comparison from running past the start of sent.
  EXPECT_TRUE(std::equal(leave.rbegin(), leave.rend(), sent.rbegin()));
  EXPECT_FALSE(device.Unlocked());
}

// The generator names each instance after its label, so labels must be unique and may use only
// letters, digits and underscores, which is why one is written tooOld; "reinstall" and "newer"
// differ only in the minor version: 3.5 with --reinstall is accepted, while 3.6 is refused even
// with it.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, DeviceInfoTest,
    ::testing::Values(
        InfoCase{"good", {}, false, kExitUpdated, "Image:            A\n"},
        InfoCase{"imageB", {.variant = 4}, false, kExitUpdated, "would update it to 3.5"},
        InfoCase{
            "updated", {.version_minor = 5}, false, kExitNotOlder, "refuse it: already updated"},
        InfoCase{"reinstall", {.version_minor = 5}, true, kExitUpdated, "would update it"},
        InfoCase{"newer", {.version_minor = 6}, true, kExitNotOlder, "newer version"},
        InfoCase{"tooOld", {.version_major = 1}, false, kExitTooOld, "too old"},
        InfoCase{"serial", {.serial_number = 500000000}, false, kExitSerialNumber, "serial number"},
        InfoCase{"variant", {.variant = 5}, false, kExitWrongVariant, "none for this variant"}),
    [](const auto& test_case) { return std::string(test_case.param.label); });

// The identity is the device's: one that would drive the terminal (ESC c
// resets it) is printed escaped.
TEST(DeviceInfoTest, WrongDeviceStopsAtItsIdentity) {
  // The escape is split into two literals because a \x escape consumes every hex digit after it,
  // and "\x1bc0" would be read as one escape; the printed form spells the byte in upper-case hex.
  const struct {
    const char* identity;
    const char* shown;
  } cases[] = {{"P05", "P05"},
               {"\x1b"
                "c0",
                "\\x1Bc0"}};
  for (const auto& c : cases) {
    InfoRun run;
    run.AddDeviceOnAdapter({.identity = c.identity});
    EXPECT_EQ(run.Run(), kExitWrongDevice);
    EXPECT_TRUE(Contains(run.out.str(),
                         std::string("not a Satellite de la KST90 SII (loader ") + c.shown + ")"))
        << run.out.str();
    // No raw ESC byte may reach the terminal anywhere in the output, and the run stops before the
    // serial number is read.
    EXPECT_FALSE(Contains(run.out.str(), "\x1b"));
    EXPECT_FALSE(Contains(run.out.str(), "Serial number"));
  }
}

// Asked to end (a signal) once the device has answered: the loader is told
// to leave before the program goes, and the run ends as quit.
TEST(DeviceInfoTest, InterruptedAfterTheDeviceAnsweredTellsTheLoaderToLeave) {
  InfoRun run;
  sim::LoaderDevice& device = run.AddDeviceOnAdapter();
  // Becomes true as soon as the device has received any byte, so the interruption comes only after
  // contact has begun.
  run.interrupted = [&device] { return device.BytesReceived() > 0; };
  EXPECT_EQ(run.Run(), kExitQuit);
  EXPECT_TRUE(Contains(run.out.str(), "interrupted")) << run.out.str();
  EXPECT_FALSE(Contains(run.out.str(), "Serial number")) << run.out.str();
  ASSERT_FALSE(device.log().empty());
  // Keeps the last byte sent to the device; the session must end with the leave command, whatever
  // came before it.
  std::uint8_t last_command = 0;
  for (const sim::LogEntry& entry : device.log()) {
    if (entry.direction == sim::Direction::kToDevice) last_command = entry.byte;
  }
  EXPECT_EQ(last_command, sim::kLeave);
}

TEST(DeviceInfoTest, SilentDeviceTimesOutAfterTheCountdown) {
  InfoRun run;
  run.AddDeviceOnAdapter().faults().silent = true;
  const std::uint32_t start = run.clock.Now();
  EXPECT_EQ(run.Run(), kExitPowerOnTimeout);
  // Twenty ticks of 2250 clock units give at least 45000: the whole countdown is waited out on the
  // virtual clock.
  EXPECT_GE(run.clock.Now() - start, 20u * 2250u);
  const std::string text = run.out.str();
  // The countdown is the wait's own: 20 ticks of 2.25 s.
  EXPECT_TRUE(Contains(text, "on: 42.8 s left\n")) << text;
  // After 19 ticks, 45 − 19 × 2.25 = 2.25 seconds remain, printed to one decimal as 2.2; the first
  // line, 42.8, comes after one tick.
  EXPECT_TRUE(Contains(text, "on: 2.2 s left\n")) << text;
  EXPECT_TRUE(Contains(text, "on: 0.0 s left\n")) << text;
  // There is no Connect: line because the device never answered, and the port has been closed once
  // the wait ended.
  EXPECT_FALSE(Contains(text, "Connect:")) << text;
  EXPECT_TRUE(Contains(text, "Verdict:          the device did not answer")) << text;
  EXPECT_FALSE(run.serial.IsOpen(kst_test::SimulatedMachine::kAdapterCom));
  // A port that opened may still be read by another program: the system is asked.
  EXPECT_EQ(run.system.advised_errors, std::vector<std::uint32_t>{0});
}

TEST(DeviceInfoTest, FailureNamesTheOperationAndAMissingPortIsNamed) {
  InfoRun run;
  sim::LoaderDevice& device = run.AddDeviceOnAdapter();
  // The device goes quiet after 20 bytes, so the wake-up succeeds and the failure falls during the
  // reading.
  device.faults().silent_after_bytes = 20;  // after the wake-up, during the reading
  EXPECT_EQ(run.Run(), kExitTransmissionFailure);
  EXPECT_TRUE(Contains(run.out.str(), "no reply within the time-outs (100002)")) << run.out.str();

  // A port that cannot be opened ends the wait at once, its cause named.
  const struct {
    const char* label;
    int port;
    bool held;  // another program has it open
    const char* line;
    std::uint32_t error;
  } refused[] = {{"missing", 9, false, "COM9: no such serial port (2)\n", 2},
                 {"held", kst_test::SimulatedMachine::kAdapterCom, true,
                  "COM4: access denied: the port is in use or not permitted (5)\n", 5}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    InfoRun port;
    port.AddDeviceOnAdapter();
    port.system.port_advice = "the port's own advice";
    if (c.held) {
      // Opening COM4 first through the simulated serial makes the run's own open fail with access
      // denied; checking the handle confirms the hold took.
      ASSERT_NE(port.serial.CreateFileA("\\\\.\\COM4"), platform::kInvalidHandle);
    }
    const std::uint32_t start = port.clock.Now();
    EXPECT_EQ(port.Run(false, c.port), kExitPowerOnTimeout);
    // Well under a second of virtual time, with no "s left" line: a refused open ends the wait
    // without the countdown.
    EXPECT_LT(port.clock.Now() - start, 1000u);
    EXPECT_TRUE(Contains(port.out.str(), std::string(c.line) +
                                             "the port's own advice\n"
                                             "Verdict:          the port could not be opened\n"))
        << port.out.str();
    EXPECT_FALSE(Contains(port.out.str(), "s left")) << port.out.str();
    // The system is asked for advice with the open's error code, the same 2 or 5 printed at the
    // end of the port's line.
    EXPECT_EQ(port.system.advised_errors, std::vector<std::uint32_t>{c.error});
  }
}

// In French, every line of its own words is French; the link's words (a
// port's result) and the device's name stay as they are.
TEST(DeviceInfoTest, InFrenchEveryKindOfLine) {
  // Each case's setup runs on a fresh InfoRun after the language and both advices are set; the
  // port-refused case uses port 9.
  const struct {
    const char* label;
    std::function<void(InfoRun&)> setup;
    int port;
    int status;
    std::vector<std::string> lines;
  } cases[] = {
      {"accepted",
       [](InfoRun& run) { run.AddDeviceOnAdapter(); },
       4,
       kExitUpdated,
       {"Modèle :               Satellite de la KST90 SII (chargeur P04)\n",
        "Variante :             1\n", "Image :                A\n", "SHA-256 de l'image :   ",
        "Numéro de série :      0412345678\n", "Version du logiciel :  3.4\n",
        "Verdict :              l'assistant le mettrait à jour en version 3.5\n"}},
      {"refused",
       [](InfoRun& run) { run.AddDeviceOnAdapter({.version_minor = 5}); },
       4,
       kExitNotOlder,
       {"Verdict :              l'assistant le refuserait : déjà à jour\n"}},
      {"no image",
       [](InfoRun& run) { run.AddDeviceOnAdapter({.variant = 5}); },
       4,
       kExitWrongVariant,
       {"Image :                aucune pour cette variante\n",
        "Verdict :              l'assistant le refuserait : mauvaise variante matérielle\n"}},
      {"wrong device",
       [](InfoRun& run) { run.AddDeviceOnAdapter({.identity = "P05"}); },
       4,
       kExitWrongDevice,
       {"Modèle :               pas un Satellite de la KST90 SII (chargeur P05)\n",
        "Verdict :              l'assistant le refuserait : ce n'est pas le bon appareil\n"}},
      {"silent",
       [](InfoRun& run) { run.AddDeviceOnAdapter().faults().silent = true; },
       4,
       kExitPowerOnTimeout,
       {"Allumez le Satellite de la KST90 SII : il reste 42,8 s\n", "il reste 0,0 s\n",
        "l'avis du système\n",
        "Verdict :              l'appareil n'a pas répondu pendant l'attente de mise sous "
        "tension\n"}},
      {"port refused",
       [](InfoRun& run) { run.AddDeviceOnAdapter(); },
       9,
       kExitPowerOnTimeout,
       {"COM9 : ce port série n'existe pas (2)\nl'avis du système\n"
        "Verdict :              le port n'a pas pu être ouvert\n"}},
      {"transmission failure",
       [](InfoRun& run) { run.AddDeviceOnAdapter().faults().silent_after_bytes = 20; },
       4,
       kExitTransmissionFailure,
       {"Verdict :              échec de transmission : "}},
      {"interrupted",
       [](InfoRun& run) {
         sim::LoaderDevice& device = run.AddDeviceOnAdapter();
         // The predicate reads the device the machine holds, which lives as long as run does,
         // beyond this setup lambda.
         run.interrupted = [&device] { return device.BytesReceived() > 0; };
       },
       4,
       kExitQuit,
       {"Verdict :              interrompu avant la lecture complète de l'appareil\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InfoRun run;
    run.language = platform::kFrench;
    run.system.port_advice = "the system's advice";
    // Both advices are set so the test can show the French one is chosen; the English text is on
    // the forbidden list below.
    run.system.french_port_advice = "l'avis du système";
    c.setup(run);
    EXPECT_EQ(run.Run(false, c.port), c.status);
    const std::string text = run.out.str();
    for (const std::string& line : c.lines) EXPECT_TRUE(Contains(text, line)) << text;
    // "Verdict:" without a space is English punctuation; the French lines read "Verdict :", so the
    // two are told apart.
    for (const char* english :
         {"Switch", " left", "Model", "Variant:", "Serial number", "Firmware", "Verdict:", "wizard",
          "loader", "system's advice", "serial port", "no such"})
      EXPECT_FALSE(Contains(text, english)) << english << "\n" << text;
  }
}

// A device whose last attempt left a partial image or a partial stamp reads
// like any other: the history tells, and --info says so with the command
// that mends it, in the run's language.
TEST(DeviceInfoHintTest, ThePartialDeviceOfTheLastAttemptGetsItsMendingCommand) {
  // Each case gives the state the last receipt records, the minor version the device now reads,
  // the language, and the expected hint.
  const struct {
    const char* holds;
    std::uint8_t minor;  // what the device reads now
    std::int32_t language;
    const char* hint;  // "" for none
  } cases[] = {
      {"partial-image", 4, platform::kEnglish,
       "Last attempt (2026-12-12T10:00:00+01:00): the Satellite de la KST90 SII was left with a "
       "partial image and will not start; to mend it: Kst90VIIMj3_5Daz --port COM4\n"},
      {"partial-image", 5, platform::kFrench,
       "Dernière tentative (2026-12-12T10:00:00+01:00) : le Satellite de la KST90 SII a gardé une "
       "image partielle et ne démarrera pas ; pour le réparer : Kst90VIIMj3_5Daz --port COM4 "
       "--reinstall\n"},
      {"stamp-partial", 5, platform::kEnglish,
       "version stamp may be written in part; switch it off and on, and to mend it: "
       "Kst90VIIMj3_5Daz --port COM4 --reinstall\n"},
      {"complete", 5, platform::kEnglish, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.holds) + ", 3." + std::to_string(c.minor));
    InfoRun run;
    run.language = c.language;
    run.AddDeviceOnAdapter({.version_minor = c.minor});
    run.system.data_directory = "/data";
    // Two receipts are written, and the line after the device's own belongs to another serial, so
    // the hint must come from the receipt whose serial matches the device (0412345678), not from
    // the file's last line.
    Receipt last;
    last[ReceiptColumn::When] = "2026-12-12T10:00:00+01:00";
    last[ReceiptColumn::SerialNumber] = "0412345678";
    last[ReceiptColumn::Holds] = c.holds;
    Receipt another = last;
    another[ReceiptColumn::SerialNumber] = "0412345679";
    run.system.files[HistoryPath(run.system)] =
        HistoryHead() + HistoryLine(last) + HistoryLine(another);
    run.Run();
    const std::string text = run.out.str();
    // With minor 4 the mending command has no --reinstall, and with minor 5, which equals the
    // installed version, it does; an empty hint would match any text, so the complete case checks
    // instead that no Last attempt line appears.
    if (std::string(c.hint).empty()) {
      EXPECT_FALSE(Contains(text, "Last attempt")) << text;
    } else {
      EXPECT_TRUE(Contains(text, c.hint)) << text;
    }
  }
}

}  // namespace
