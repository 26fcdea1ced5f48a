// Whole updates, headless and in virtual time, with the loader's replies
// out of step with the commands: a byte the loader sends unasked, later a
// reply lost or a refusal. Replies matched by position alone would take
// each for the one before and report the update done; it must end as a
// transmission failure, without the version stamp, so that the next run
// updates the device again. On a clean line not a byte changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "link/result_names.h"
#include "testkit/update_fixture.h"
#include "update/outcome_table.h"
#include "update/update_listener.h"
#include "wizard/text_catalogue.h"

namespace {

using forms::ModalResult;

// FNV-1a over every byte of the device's log, with its direction.
std::uint64_t Digest(const sim::LoaderDevice& device) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const sim::LogEntry& entry : device.log()) {
    for (const std::uint8_t byte :
         {static_cast<std::uint8_t>(entry.direction == sim::Direction::kToDevice), entry.byte}) {
      hash ^= byte;
      hash *= 0x100000001b3ULL;
    }
  }
  return hash;
}

// The bytes of a clean update, both ways, as the link put them on the line
// before replies were kept in step: the check must not add, drop or move one.
TEST(RepliesInStepTest, ACleanLineCarriesTheSameBytes) {
  const struct {
    std::int32_t rate;
    std::size_t to_device;
    std::size_t from_device;
    std::uint64_t digest;
  } cases[] = {
      {0, 22438, 2568, 0x39511c2488f4e9b2ULL},
      {115200, 22444, 2572, 0x3cffca89f0111895ULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    kst_test::HeadlessWizard w;
    sim::LoaderDevice& device = w.AddDeviceOnAdapter({.version_major = 2, .version_minor = 4});
    TFormMj& form = kst_test::StartAndConnect(w, {.programming_rate = c.rate});
    ASSERT_TRUE(kst_test::RunUntilAttemptEnds(w, form));
    ASSERT_EQ(form.Step, step::kResult);
    ASSERT_TRUE(w.backend.Click(form.ButtonPrecedant));  // the leave
    EXPECT_EQ(device.BytesInLog(sim::Direction::kToDevice).size(), c.to_device);
    EXPECT_EQ(device.BytesInLog(sim::Direction::kFromDevice).size(), c.from_device);
    EXPECT_EQ(Digest(device), c.digest);
  }
}

class EndingRecorder final : public UpdateListener {
 public:
  void Ended(const AttemptEnd& end) override { endings.push_back(end); }
  std::vector<AttemptEnd> endings;
};

// Image A's program words are 2420, in rows 1 to 308; its data bytes follow
// in rows 309 to 324, then the end record.
constexpr std::size_t kLastProgramWord = 2420;

struct OutOfStepCase {
  const char* label;
  sim::Faults faults;
  // What gives it away: a stray read as the next word's reply comes sooner
  // than that word could have reached the loader; one behind the last word
  // is found waiting before the next command.
  std::int32_t found_as;
};

void PrintTo(const OutOfStepCase& c, std::ostream* out) {
  *out << c.label;
}

class OutOfStepTest : public ::testing::TestWithParam<std::tuple<OutOfStepCase, std::int32_t>> {};

// Each fault taken alone is found by the link as it always was (a refusal,
// a reply that does not come); after a byte sent unasked, the reply read
// for each command is the one before, and the fault behind it passes for
// the answer due. The attempt must end as a transmission failure before
// the stamp; answered Yes, the next attempt on the healed device updates it.
TEST_P(OutOfStepTest, EndsAsATransmissionFailureWithoutTheStampAndTheRetryUpdates) {
  const auto& [c, rate] = GetParam();
  EndingRecorder recorder;
  kst_test::HeadlessWizard w;
  sim::LoaderDevice& device = w.AddDeviceOnAdapter({.version_major = 2, .version_minor = 4});
  const auto expected = kst_test::ExpectedAfterUpdate("firmware_a.hex", device);
  device.faults() = c.faults;
  w.backend.SetDialogHandler([](const forms::DialogRequest&) { return ModalResult::Yes; });
  TFormMj& form = w.Start({.programming_rate = rate});
  form.AddUpdateListener(recorder);
  for (int step = 1; step <= 6; ++step) ASSERT_TRUE(w.backend.Click(form.ButtonSuivant));
  ASSERT_TRUE(kst_test::RunUntilAttemptEnds(w, form));

  ASSERT_EQ(recorder.endings.size(), 1u);
  const AttemptEnd& end = recorder.endings[0];
  EXPECT_EQ(end.outcome, Outcome::LinkFailure);
  EXPECT_EQ(RowOf(end.outcome).exit_status, kExitTransmissionFailure);
  EXPECT_EQ(end.link_result, c.found_as) << DescribeResult(end.link_result);
  ASSERT_EQ(w.backend.Dialogs().size(), 1u);
  EXPECT_EQ(w.backend.Dialogs()[0].request.text, MsgTransmissionFailed[0]);
  // Neither byte of the stamp: the device still reads 2.4.
  EXPECT_EQ(device.data()[sim::kVersionMajorAddress], 2);
  EXPECT_EQ(device.data()[sim::kVersionMinorAddress], 4);
  EXPECT_EQ(device.BaudRate(), 9600u);  // the loader was taken back before it was left

  device.faults() = {};
  ASSERT_TRUE(w.backend.Click(form.ButtonSuivant));  // Connection
  ASSERT_TRUE(kst_test::RunUntilAttemptEnds(w, form));
  EXPECT_EQ(form.Step, step::kResult);
  ASSERT_EQ(recorder.endings.size(), 2u);
  EXPECT_EQ(recorder.endings[1].outcome, Outcome::Updated);
  EXPECT_EQ(device.program(), expected.program);
  EXPECT_EQ(device.data(), expected.data);
}

INSTANTIATE_TEST_SUITE_P(
    AtEachRate, OutOfStepTest,
    ::testing::Combine(
        ::testing::Values(OutOfStepCase{"StrayAfterWord300ThenWord900Lost",
                                        {.stray_after_program_word = 300,
                                         .dropped_program_word = 900},
                                        kLinkReplyTooSoon},
                          OutOfStepCase{"StrayAfterWord2400ThenTheLastWordLost",
                                        {.stray_after_program_word = 2400,
                                         .dropped_program_word = kLastProgramWord},
                                        kLinkReplyTooSoon},
                          OutOfStepCase{"StrayAfterWord300ThenTheVersionMajorRefused",
                                        {.stray_after_program_word = 300,
                                         .refused_data_address = sim::kVersionMajorAddress},
                                        kLinkReplyTooSoon},
                          OutOfStepCase{"StrayAfterTheLastWordThenTheVersionMajorRefused",
                                        {.stray_after_program_word = kLastProgramWord,
                                         .refused_data_address = sim::kVersionMajorAddress},
                                        kLinkRepliesOutOfStep}),
        ::testing::Values(0, 115200)),
    [](const auto& tested) {
      const std::int32_t rate = std::get<1>(tested.param);
      return std::string(std::get<0>(tested.param).label) +
             (rate == 0 ? "At9600" : "At" + std::to_string(rate));
    });

}  // namespace
