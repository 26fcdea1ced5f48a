// Whole updates, headless and in virtual time, against the simulated device:
// what the device holds afterwards, every refusal, the power-on wait, and a
// fault at each exchange of an update followed by a good second attempt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "testkit/update_fixture.h"
#include "text/text.h"
#include "wizard/text_catalogue.h"

namespace forms {

// The answer given to the box, as the refusal cases print it.
inline void PrintTo(ModalResult result, std::ostream* out) {
  *out << (result == ModalResult::Yes ? "Yes" : "No");
}

}  // namespace forms

namespace {

using forms::ModalResult;
using forms::MsgDlgButtons;
using forms::MsgDlgType;
using kst_test::ExpectedAfterUpdate;
using kst_test::UpdateFixture;
using sim::Direction;

// The device name the catalogue's %s placeholders receive. The refusal texts are formatted with it
// twice, and the power-on captions spell it out.
const char* const kDevice = "Satellite de la KST90 SII";

// The host's bytes of a link's leave sequence: 158 "81", an acknowledgement, then 4.
bool EndsWithLeave(const std::vector<std::uint8_t>& sent) {
  const std::vector<std::uint8_t> leave{158, '8', '1', 4};
  // The sequences are compared from their last bytes, so the leave must be the very last thing
  // sent. A log shorter than four bytes gives false before std::equal runs.
  return sent.size() >= leave.size() && std::equal(leave.rbegin(), leave.rend(), sent.rbegin());
}

class UpdateTest : public UpdateFixture {};

// The variant given to the simulated device, the hex file whose contents it must hold afterwards,
// and the row count the progress bar must reach.
struct ImageCase {
  std::uint8_t variant;
  const char* hex_file;
  int rows;
};

void PrintTo(const ImageCase& c, std::ostream* out) {
  *out << "variant " << int{c.variant} << ", " << c.hex_file;
}

class FullUpdateTest : public UpdateFixture, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(FullUpdateTest, DeviceHoldsTheImageAndVersionThreeFive) {
  sim::LoaderDevice& device = AddDevice({.variant = GetParam().variant});
  // The expected memory is worked out from the hex file before the wizard starts, while the device
  // is still in its starting state.
  const auto expected = ExpectedAfterUpdate(GetParam().hex_file, device);
  TFormMj& form = StartAndConnect();

  // RunUntilAttemptEnds gives false when the attempt has not ended within its limit; the assertion
  // then stops the test.
  ASSERT_TRUE(RunUntilAttemptEnds(form));
  EXPECT_TRUE(w.backend.Dialogs().empty());
  EXPECT_EQ(form.Step, step::kResult);
  // The bar's maximum is the image's row count: 325 for firmware_a.hex in both variant 1 and
  // variant 3, and 320 for firmware_b.hex.
  EXPECT_EQ(form.ProgressBarProgrammation.Max(), GetParam().rows);
  EXPECT_EQ(form.LabelTitreEtape.Caption(), "Mise \xE0 jour r\xE9ussie");
  EXPECT_EQ(device.program(), expected.program);
  EXPECT_EQ(device.data(), expected.data);

  // The stamp is the last thing written, minor first, then programming ends.
  const auto sent = device.BytesInLog(Direction::kToDevice);
  const std::vector<std::uint8_t> stamp_then_end{139, '7', 'F', '0', '5', 139,
                                                 '7', 'E', '0', '3', 145};
  ASSERT_GE(sent.size(), stamp_then_end.size());
  // The comparison runs from the end, so the stamp and the end of programming must be the last
  // bytes sent before the result screen is answered.
  EXPECT_TRUE(std::equal(stamp_then_end.rbegin(), stamp_then_end.rend(), sent.rbegin()));

  // Yes: another device; the loader is left as it should be.
  ASSERT_TRUE(w.backend.Click(form.ButtonPrecedant));
  EXPECT_EQ(form.Step, step::kLaunch);
  EXPECT_TRUE(EndsWithLeave(device.BytesInLog(Direction::kToDevice)));
  EXPECT_FALSE(device.Awake());
}

// Test names come from the variant alone, so each case needs its own variant; variants 1 and 3
// share one image.
INSTANTIATE_TEST_SUITE_P(BothImages, FullUpdateTest,
                         ::testing::Values(ImageCase{1, "firmware_a.hex", 325},
                                           ImageCase{3, "firmware_a.hex", 325},
                                           ImageCase{4, "firmware_b.hex", 320}),
                         [](const ::testing::TestParamInfo<ImageCase>& tested) {
                           return "Variant" + std::to_string(tested.param.variant);
                         });

// --verify: a line under the result says what was read back; without it,
// and once the next device is on its way, the line is hidden.
TEST(ReadBackLineTest, WithVerifyTheResultSaysWhatWasReadBack) {
  // Each value gets its own wizard, so nothing carries over from the run without --verify.
  for (const bool verify : {false, true}) {
    SCOPED_TRACE(verify ? "--verify" : "without");
    kst_test::HeadlessWizard wizard;
    wizard.AddDeviceOnAdapter();
    TFormMj& form = kst_test::StartAndConnect(wizard, UpdateOptions{.verify = verify});
    ASSERT_TRUE(kst_test::RunUntilAttemptEnds(wizard, form));
    ASSERT_EQ(form.Step, step::kResult);
    EXPECT_EQ(form.LabelRelecture.Visible(), verify);
    if (verify) {
      // The byte count must be a positive number with no leading zero. The literal is split after
      // each \xE9 because an 'e' or 'c' that followed would be read as more hex digits of the same
      // escape.
      EXPECT_TRUE(std::regex_match(
          form.LabelRelecture.Caption(),
          std::regex("Relecture : [1-9][0-9]* octets de donn\xE9"
                     "es et la version 3\\.5 relus, conformes \xE0 ce qui a \xE9t\xE9 \xE9"
                     "crit\\.")))
          << form.LabelRelecture.Caption();
    }
    ASSERT_TRUE(wizard.backend.Click(form.ButtonPrecedant));
    EXPECT_EQ(form.Step, step::kLaunch);
    // Going back for another device must hide the read-back line again.
    EXPECT_FALSE(form.LabelRelecture.Visible());
  }
}

// The result screen's question answered at once, before the screen's first
// tick: the loader has heard the end of programming, once, before the leave.
TEST(ResultAnsweredAtOnceTest, TheEndOfProgrammingIsSentFirst) {
  for (const bool another : {true, false}) {
    SCOPED_TRACE(another ? "Yes" : "No");
    kst_test::HeadlessWizard w;
    sim::LoaderDevice& device = w.AddDeviceOnAdapter();
    TFormMj& form = kst_test::StartAndConnect(w);
    ASSERT_TRUE(
        w.backend.RunUntil([&] { return form.Step == step::kResult; }, kst_test::kUpdateLimitMs));
    // The timer still running shows the screen's first tick has not come, so the click below lands
    // before it.
    ASSERT_TRUE(form.TimerGestionSerie.Enabled());  // its first tick has not come
    // ButtonPrecedant answers Yes and ButtonQuitter answers No.
    ASSERT_TRUE(w.backend.Click(another ? form.ButtonPrecedant : form.ButtonQuitter));
    // A second of virtual time lets anything queued by the answer reach the device before the log
    // is read.
    w.backend.RunFor(1000);

    const auto sent = device.BytesInLog(Direction::kToDevice);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), sim::kEndProgramming), 1);
    const std::vector<std::uint8_t> stamp_then_end{'7', 'E', '0', '3', sim::kEndProgramming};
    // std::search finds the first place where the stamp's last digits are directly followed by the
    // end of programming.
    const auto end =
        std::search(sent.begin(), sent.end(), stamp_then_end.begin(), stamp_then_end.end());
    EXPECT_NE(end, sent.end());
    if (another) {
      EXPECT_TRUE(EndsWithLeave(sent));
      // After Yes, the log must end with the five matched bytes and the four leave bytes, 5 + 4 =
      // 9, so nothing may come between the end of programming and the leave.
      EXPECT_EQ(sent.end() - end, static_cast<std::ptrdiff_t>(stamp_then_end.size() + 4));
    }
  }
}

// One refusal reason: the device that triggers it, the catalogue pair whose French text the box
// must show, the box kind, and whether the serial line stands behind the box.
struct RefusalCase {
  const char* label;
  sim::DeviceConfig device;
  const char* const* text;  // the catalogue entry shown, in French
  MsgDlgType kind;
  bool serial_shown;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.label;
}

const sim::DeviceConfig kGood;

// Builds a device config from the fields a refusal turns on; every other field keeps its default.
sim::DeviceConfig With(std::string identity, std::uint8_t variant, std::uint32_t serial,
                       std::uint8_t major, std::uint8_t minor) {
  return {.identity = std::move(identity),
          .variant = variant,
          .serial_number = serial,
          .version_major = major,
          .version_minor = minor};
}

// Each case runs with both answers, so the eight cases give sixteen tests.
class RefusalTest : public UpdateFixture,
                    public ::testing::WithParamInterface<std::tuple<RefusalCase, ModalResult>> {};

TEST_P(RefusalTest, OneDialogThenYesLeadsToStepSixAndNoCloses) {
  const auto& [c, answer] = GetParam();
  sim::LoaderDevice& device = AddDevice(c.device);
  const auto before = device.program();
  TFormMj& form = StartAndConnect();
  // What stands behind the box while it is open.
  std::string serial_line;
  w.backend.SetDialogHandler([&, answer = answer](const forms::DialogRequest&) {
    // The serial line is recorded only if it is visible while the box is open; otherwise it stays
    // empty, which is what serial_shown false expects.
    if (form.LabelLigne2.Visible()) serial_line = form.LabelLigne2.Caption();
    return answer;
  });

  ASSERT_TRUE(RunUntilAttemptEnds(form));
  // Ten more seconds of virtual time give any second box the chance to appear in Dialogs().
  w.backend.RunFor(10000);  // nothing may follow the one box
  ASSERT_EQ(w.backend.Dialogs().size(), 1U);
  const auto& dialog = w.backend.Dialogs()[0].request;
  // kDevice is passed twice for texts that name the device twice; vsnprintf ignores arguments a
  // format does not use.
  EXPECT_EQ(dialog.text, text::Format(c.text[0], kDevice, kDevice));
  EXPECT_EQ(dialog.kind, c.kind);
  EXPECT_EQ(dialog.buttons, MsgDlgButtons::YesNo);
  // The serial is cast to unsigned long because the catalogue format reads it with %lu.
  EXPECT_EQ(serial_line, c.serial_shown
                             ? text::Format(CheckSerialNumber[0],
                                            static_cast<unsigned long>(c.device.serial_number))
                             : "");
  // A refusal writes nothing to the program memory and leaves the link closed.
  EXPECT_EQ(device.program(), before);
  EXPECT_FALSE(form.Link.IsOpen());
  if (answer == ModalResult::Yes) {
    EXPECT_EQ(form.Step, step::kLaunch);
    EXPECT_FALSE(w.app.Terminated());
  } else {
    EXPECT_TRUE(w.app.Terminated());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachReason, RefusalTest,
    ::testing::Combine(
        ::testing::Values(RefusalCase{"identity", With("P05", 1, 412345678, 3, 4), MsgWrongDevice,
                                      MsgDlgType::Error, false},
                          RefusalCase{"variant0", With("P04", 0, 412345678, 3, 4), MsgWrongVariant,
                                      MsgDlgType::Error, false},
                          RefusalCase{"variant5", With("P04", 5, 412345678, 3, 4), MsgWrongVariant,
                                      MsgDlgType::Error, false},
                          RefusalCase{"serialLow", With("P04", 1, 399999999, 3, 4),
                                      MsgInvalidSerialNumber, MsgDlgType::Error, true},
                          RefusalCase{"serialHigh", With("P04", 2, 500000000, 3, 4),
                                      MsgInvalidSerialNumber, MsgDlgType::Error, true},
                          RefusalCase{"version19", With("P04", 1, 400000000, 1, 9),
                                      MsgIncompatibleFirmware, MsgDlgType::Error, true},
                          RefusalCase{"version35",
                                      With("P04", 4, 499999999, kInstalledMajor, kInstalledMinor),
                                      MsgAlreadyUpdated, MsgDlgType::Information, true},
                          RefusalCase{"version36", With("P04", 4, 499999999, 3, 6),
                                      MsgNewerInstalled, MsgDlgType::Information, true}),
        ::testing::Values(ModalResult::Yes, ModalResult::No)),
    [](const auto& test_case) {
      return std::string(std::get<0>(test_case.param).label) +
             (std::get<1>(test_case.param) == ModalResult::Yes ? "_Yes" : "_No");
    });

// At bar position 19 the caption gives 1.5 s left. At the time-out it gives 0.0 s, one OK box
// appears, the wizard is back at the port step with the link closed, and the timer runs again.
TEST_F(UpdateTest, PowerOnWaitTimesOutOnTheTwentiethTick) {
  AddDevice().faults().silent = true;
  TFormMj& form = StartAndConnect();

  ASSERT_TRUE(w.backend.RunUntil([&] { return form.ProgressBarProgrammation.Position() == 19; },
                                 kst_test::kUpdateLimitMs));
  EXPECT_EQ(form.LabelBarreProgression.Caption(),
            "Le temps restant pour allumer votre Satellite de la KST90 SII est de 1.5 s.");
  ASSERT_TRUE(RunUntilAttemptEnds(form));
  ASSERT_EQ(w.backend.Dialogs().size(), 1U);
  EXPECT_EQ(w.backend.Dialogs()[0].request.text,
            text::Format(MsgConnectionFailed[0], kDevice, kDevice));
  EXPECT_EQ(w.backend.Dialogs()[0].request.buttons, MsgDlgButtons::Ok);
  EXPECT_EQ(form.Step, step::kPort);
  EXPECT_EQ(form.LabelBarreProgression.Caption(),
            "Le temps restant pour allumer votre Satellite de la KST90 SII est de 0.0 s.");
  EXPECT_FALSE(form.Link.IsOpen());
  EXPECT_TRUE(form.TimerGestionSerie.Enabled());  // step 5 follows the ports again
}

class SwitchedOnTest : public UpdateFixture, public ::testing::WithParamInterface<int> {};

// Switched on at some tick of the wait, the very last one included: found, not timed out.
TEST_P(SwitchedOnTest, DeviceSwitchedOnDuringTheWaitIsFound) {
  const int tick = GetParam();
  sim::LoaderDevice& device = AddDevice();
  device.faults().silent = true;
  TFormMj& form = StartAndConnect();
  // The wait is stopped one position before the tested tick, and the device is made to answer from
  // there on.
  ASSERT_TRUE(
      w.backend.RunUntil([&] { return form.ProgressBarProgrammation.Position() == tick - 1; },
                         kst_test::kUpdateLimitMs));
  device.faults().silent = false;

  ASSERT_TRUE(RunUntilAttemptEnds(form));
  EXPECT_TRUE(w.backend.Dialogs().empty());
  EXPECT_EQ(form.Step, step::kResult);
}

// These ticks are the first, one in the middle, and kPowerOnTicks, the last tick of the wait.
INSTANTIATE_TEST_SUITE_P(AtTick, SwitchedOnTest, ::testing::Values(1, 5, kPowerOnTicks),
                         [](const ::testing::TestParamInfo<int>& tested) {
                           return "Tick" + std::to_string(tested.param);
                         });

// The progress text names the rows sent before the tick's row; the bar
// already shows that row, and the next.
TEST_F(UpdateFixture, ProgressTextTrailsTheBarByARow) {
  AddDevice();
  TFormMj& form = StartAndConnect();
  ASSERT_TRUE(w.backend.RunUntil([&] { return form.Step == step::kProgramming; },
                                 kst_test::kUpdateLimitMs));
  const int rows = form.ProgressBarProgrammation.Max();
  ASSERT_GT(rows, 3);
  // For the first three rows, each row gets up to a second to go out. Once NextLine reaches done +
  // 1, the text shows 100 * done / rows percent while the bar is at done + 2. For example, with
  // 325 rows and done = 1, the text shows about 0.31 % and the bar is at 3.
  for (int done = 0; done < 3; ++done) {
    ASSERT_TRUE(w.backend.RunUntil([&] { return form.NextLine > done; }, 1000));
    EXPECT_EQ(form.NextLine, done + 1);
    EXPECT_EQ(form.LabelBarreProgression.Caption(),
              text::Format(ProgrammingProgress[0], 100.0 * done / rows));
    EXPECT_EQ(form.ProgressBarProgrammation.Position(), done + 2);
  }
}

}  // namespace
