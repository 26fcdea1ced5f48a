// --reinstall: the device check also takes a device stamped 3.5, and no other
// version it refuses without it.
#include <gtest/gtest.h>

#include "testkit/update_fixture.h"

namespace {

// One case: the device's version stamp, whether --reinstall is given, and whether the device
// should end up updated.
struct ReinstallCase {
  std::uint8_t major, minor;
  bool reinstall;
  bool updated;
};

class ReinstallTest : public kst_test::UpdateFixture,
                      public ::testing::WithParamInterface<ReinstallCase> {};

TEST_P(ReinstallTest, OnlyThreeFiveIsTakenAgain) {
  const ReinstallCase c = GetParam();
  sim::LoaderDevice& device = AddDevice({.version_major = c.major, .version_minor = c.minor});
  const auto before = device.program();
  const auto expected = kst_test::ExpectedAfterUpdate("firmware_a.hex", device);
  // Every dialog is answered No, so a refused device stops there with its program untouched.
  w.backend.SetDialogHandler([](const forms::DialogRequest&) { return forms::ModalResult::No; });
  TFormMj& form = StartAndConnect({.reinstall = c.reinstall});

  ASSERT_TRUE(RunUntilAttemptEnds(form));
  if (c.updated) {
    EXPECT_TRUE(w.backend.Dialogs().empty());
    // Step 10 together with the expected program and data shows that the whole update ran.
    EXPECT_EQ(form.Step, 10);
    EXPECT_EQ(device.program(), expected.program);
    EXPECT_EQ(device.data(), expected.data);
  } else {
    // A refusal shows exactly one dialog and leaves the program as it was.
    EXPECT_EQ(w.backend.Dialogs().size(), 1U);
    EXPECT_EQ(device.program(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ReinstallTest,
    ::testing::Values(ReinstallCase{3, 5, true, true}, ReinstallCase{3, 5, false, false},
                      ReinstallCase{3, 6, true, false}, ReinstallCase{4, 0, true, false},
                      ReinstallCase{1, 9, true, false}, ReinstallCase{2, 0, true, true}));

}  // namespace
