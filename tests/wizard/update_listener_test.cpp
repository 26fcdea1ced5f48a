// What the wizard's update listeners hear: each attempt's start and one
// ending, by code, whatever way it ends, and nothing more.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/update_fixture.h"
#include "update/outcome_table.h"
#include "update/update_listener.h"

namespace {

using forms::ModalResult;

class Recorder final : public UpdateListener {
 public:
  void Started(const AttemptStart& start) override {
    events.push_back("start COM" + std::to_string(start.port));
  }
  void ProgrammingStarted(const ProgrammingStart& start) override {
    programming_started.push_back(start.line_rate);
  }
  void Ended(const AttemptEnd& end) override {
    line_rate = end.line_rate;
    std::string event = OutcomeWords(end.outcome);
    if (end.outcome == Outcome::LinkFailure) {
      event += ' ';
      event += std::to_string(end.link_result);
    }
    events.push_back(event);
  }
  std::vector<std::string> events;
  std::vector<std::uint32_t> programming_started;  // the line rate of each
  std::uint32_t line_rate = 0;                     // the last ending's
};

// The recorder outlives the wizard, which is told of a cut-short attempt
// when the application destroys it.
struct ObservedRun {
  Recorder recorder;
  std::unique_ptr<kst_test::HeadlessWizard> w = std::make_unique<kst_test::HeadlessWizard>();

  TFormMj& Connect(sim::DeviceConfig config = {}, sim::Faults faults = {},
                   const UpdateOptions& options = {}) {
    w->AddDeviceOnAdapter(config).faults() = faults;
    w->backend.SetDialogHandler([](const forms::DialogRequest&) { return ModalResult::No; });
    TFormMj& form = w->Start(options);
    form.AddUpdateListener(recorder);
    for (int step = 1; step <= 6; ++step) EXPECT_TRUE(w->backend.Click(form.ButtonSuivant));
    return form;
  }
  void RunAndEnd(TFormMj& form) {
    EXPECT_TRUE(kst_test::RunUntilAttemptEnds(*w, form));
    w.reset();
  }
};

struct OutcomeCase {
  const char* label;
  std::uint32_t serial_number;
  std::uint8_t version_major;
  sim::Faults faults;
  std::vector<std::string> events;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << c.label;
}

class ListenerOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

// The box that follows a failure is answered No, which closes the wizard:
// the attempt has ended already, so that is no second ending.
TEST_P(ListenerOutcomeTest, OneEndingPerAttempt) {
  ObservedRun run;
  sim::DeviceConfig config;
  config.serial_number = GetParam().serial_number;
  config.version_major = GetParam().version_major;
  run.RunAndEnd(run.Connect(config, GetParam().faults));
  EXPECT_EQ(run.recorder.events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    EachOutcome, ListenerOutcomeTest,
    ::testing::Values(
        // The update ends on the result screen; No there quits without a new attempt.
        OutcomeCase{"Updated", 412345678, 3, {}, {"start COM4", "updated"}},
        OutcomeCase{"SerialNumber",
                    399999999,
                    3,
                    {},
                    {"start COM4", "refused: serial number out of range"}},
        OutcomeCase{
            "TooOld", 412345678, 1, {}, {"start COM4", "refused: firmware too old to be updated"}},
        OutcomeCase{"NoReply",
                    412345678,
                    3,
                    sim::Faults{.silent_after_bytes = 200},
                    {"start COM4", "transmission failure 100002"}},
        OutcomeCase{"PowerOnTimeout",
                    412345678,
                    3,
                    sim::Faults{.silent = true},
                    {"start COM4", "power-on time-out"}}),
    [](const auto& test_case) { return std::string(test_case.param.label); });

TEST(ListenerTest, CancelOnThePowerOnStepCutsTheAttemptShortAndConnectionStartsAnother) {
  ObservedRun run;
  TFormMj& form = run.Connect();
  EXPECT_TRUE(run.w->backend.Click(form.ButtonPrecedant));  // Cancel
  EXPECT_EQ(form.Step, step::kLaunch);
  EXPECT_TRUE(run.w->backend.Click(form.ButtonSuivant));
  run.RunAndEnd(form);
  EXPECT_EQ(run.recorder.events,
            (std::vector<std::string>{"start COM4", "cut-short", "start COM4", "updated"}));
}

TEST(ListenerTest, ProgramEndedDuringTheUpdateCutsTheAttemptShort) {
  ObservedRun run;
  TFormMj& form = run.Connect();
  ASSERT_TRUE(run.w->backend.RunUntil([&] { return form.Step == step::kProgramming; },
                                      kst_test::kUpdateLimitMs));
  run.w.reset();
  EXPECT_EQ(run.recorder.events, (std::vector<std::string>{"start COM4", "cut-short"}));
}

// The result screen reached, the user answers before its first tick: the
// attempt counts as updated, once.
TEST(ListenerTest, ResultScreenLeftAtOnceCountsAsUpdated) {
  for (const bool another : {true, false}) {
    ObservedRun run;
    TFormMj& form = run.Connect();
    ASSERT_TRUE(run.w->backend.RunUntil([&] { return form.Step == step::kResult; },
                                        kst_test::kUpdateLimitMs));
    ASSERT_TRUE(form.TimerGestionSerie.Enabled());
    if (another) {
      EXPECT_TRUE(run.w->backend.Click(form.ButtonPrecedant));  // Yes
    }
    run.w.reset();
    EXPECT_EQ(run.recorder.events, (std::vector<std::string>{"start COM4", "updated"})) << another;
  }
}

// The rate programming really ran at, told when it starts and again at the
// end: the one asked for, 9600 after a fallback, none without programming.
TEST(ListenerTest, TheLineRateIsTheOneTheLinkRunsAt) {
  const struct {
    const char* label;
    std::int32_t asked;
    std::uint8_t variant;
    bool adapter_keeps_9600;
    std::uint32_t line_rate;
  } cases[] = {
      {"9600 as always", 0, 1, false, 9600},
      {"switched", 115200, 1, false, 115200},
      {"the adapter keeps 9600", 115200, 1, true, 9600},
      {"refused before programming", 115200, 5, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ObservedRun run;
    TFormMj& form = run.Connect({.variant = c.variant}, {}, {.programming_rate = c.asked});
    if (c.adapter_keeps_9600) run.w->serial.GiveRateInstead(kst_test::kDevicePort, 115200, 9600);
    run.RunAndEnd(form);
    EXPECT_EQ(run.recorder.line_rate, c.line_rate);
    EXPECT_EQ(run.recorder.programming_started, c.line_rate == 0
                                                    ? std::vector<std::uint32_t>{}
                                                    : std::vector<std::uint32_t>{c.line_rate});
  }
}

}  // namespace
