// Whole updates at a faster line rate, headless and in virtual time: the
// device holds the same as after an update at 9600, the rows go back to back
// in slices while the bar moves, and a switch that fails in any way goes on
// at 9600 to a completed update.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>

#include "testkit/update_fixture.h"

namespace {

using kst_test::ExpectedAfterUpdate;
using kst_test::UpdateFixture;

struct FastCase {
  std::uint8_t variant;
  const char* hex_file;
  std::int32_t rate;
};

class FastUpdateTest : public UpdateFixture, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastUpdateTest, DeviceHoldsTheImageAndTheRowsGoBackToBack) {
  sim::LoaderDevice& device = AddDevice({.variant = GetParam().variant, .turnaround_ms = 1});
  const auto expected = ExpectedAfterUpdate(GetParam().hex_file, device);
  TFormMj& form = StartAndConnect({.programming_rate = GetParam().rate});

  ASSERT_TRUE(w.backend.RunUntil([&] { return form.Step == step::kProgramming; },
                                 kst_test::kUpdateLimitMs));
  EXPECT_EQ(device.BaudRate(), static_cast<std::uint32_t>(GetParam().rate));
  // Between the backend's events, the bar is seen at many places on its way.
  std::set<int> positions;
  const std::uint32_t programming_start = w.clock.Now();
  ASSERT_TRUE(w.backend.RunUntil(
      [&] {
        positions.insert(form.ProgressBarProgrammation.Position());
        return form.Step == step::kResult && !form.TimerGestionSerie.Enabled();
      },
      kst_test::kUpdateLimitMs));
  const std::uint32_t programming_ms = w.clock.Now() - programming_start;
  EXPECT_TRUE(w.backend.Dialogs().empty());
  EXPECT_EQ(device.program(), expected.program);
  EXPECT_EQ(device.data(), expected.data);
  EXPECT_GT(positions.size(), 10u);
  // One row a 100 ms tick would take over 30 s.
  EXPECT_LT(programming_ms, 10000u);

  ASSERT_TRUE(w.backend.Click(form.ButtonPrecedant));  // another device: the loader is left at 9600
  EXPECT_EQ(device.BaudRate(), 9600u);
  EXPECT_FALSE(device.Awake());
}

INSTANTIATE_TEST_SUITE_P(BothImages, FastUpdateTest,
                         ::testing::Values(FastCase{1, "firmware_a.hex", 115200},
                                           FastCase{4, "firmware_b.hex", 57600},
                                           FastCase{2, "firmware_a.hex", 256000}),
                         [](const auto& test_case) {
                           return "Variant" + std::to_string(test_case.param.variant) + "At" +
                                  std::to_string(test_case.param.rate);
                         });

TEST(FastUpdateFallbackTest, AFailedSwitchGoesOnAt9600ToACompletedUpdate) {
  const struct {
    const char* label;
    std::function<void(sim::SimulatedSerial&, sim::LoaderDevice&)> fault;
  } cases[] = {
      {"no 132", [](auto&, auto& d) { d.faults().refused_command = sim::kSetBaudRate; }},
      {"silence after the switch", [](auto&, auto& d) { d.faults().keeps_rate_after_ack = true; }},
      {"the loader switched, the host could not",
       [](auto& s, auto&) { s.RefuseRate(kst_test::kDevicePort, 115200, 1, 1); }},
      {"an adapter that keeps 9600 and says nothing",
       [](auto& s, auto&) { s.GiveRateInstead(kst_test::kDevicePort, 115200, 9600); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    kst_test::HeadlessWizard w;
    sim::LoaderDevice& device = w.AddDeviceOnAdapter();
    const auto expected = ExpectedAfterUpdate("firmware_a.hex", device);
    c.fault(w.serial, device);
    TFormMj& form = kst_test::StartAndConnect(w, {.programming_rate = 115200});
    ASSERT_TRUE(w.backend.RunUntil([&] { return form.Step == step::kProgramming; },
                                   kst_test::kUpdateLimitMs));
    EXPECT_EQ(device.BaudRate(), 9600u);
    EXPECT_EQ(form.Link.GetSettings().BaudRate, 9600u);
    EXPECT_EQ(form.TimerGestionSerie.Interval(), 100);  // the ticks of the documented path

    ASSERT_TRUE(kst_test::RunUntilAttemptEnds(w, form));
    EXPECT_TRUE(w.backend.Dialogs().empty());
    EXPECT_EQ(form.Step, step::kResult);
    EXPECT_EQ(device.program(), expected.program);
    EXPECT_EQ(device.data(), expected.data);
  }
}

}  // namespace
