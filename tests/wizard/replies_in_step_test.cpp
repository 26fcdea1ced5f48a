// Whole updates, headless and in virtual time, with the loader's replies
// out of step with the commands: a byte the loader sends unasked, later a
// reply lost or a refusal. Replies matched by position alone would take
// each for the one before and report the update done; it must end as a
// transmission failure, without the version stamp, so that the next run
// updates the device again. On a clean line not a byte changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/result_names.h"
#include "testkit/update_fixture.h"
#include "wizard/text_catalogue.h"
#include "wizard/update_observer.h"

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
    ASSERT_TRUE(kst_test::RunUpdate(w, form));
    ASSERT_EQ(form.Step, step::kResult);
    ASSERT_TRUE(w.backend.Click(form.ButtonPrecedant));  // the leave
    EXPECT_EQ(device.BytesInLog(sim::Direction::kToDevice).size(), c.to_device);
    EXPECT_EQ(device.BytesInLog(sim::Direction::kFromDevice).size(), c.from_device);
    EXPECT_EQ(Digest(device), c.digest);
  }
}

}  // namespace
