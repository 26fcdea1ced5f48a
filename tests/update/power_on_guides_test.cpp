// The Windows guides tell how long the device may take to be switched on:
// the window shows no countdown, so the figure must be the wait's own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "update/pace.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(PowerOnGuidesTest, GuidesGiveThePowerOnWaitInSeconds) {
  const std::string seconds = std::to_string(kPowerOnTicks * kPowerOnTickMs / 1000);
  const struct {
    const char* guide;
    std::string words;
  } cases[] = {
      {"README.txt", "switch the device on within " + seconds + " seconds"},
      {"LISEZMOI.txt", "l'appareil en marche dans les " + seconds + " secondes"},
  };
  for (const auto& c : cases) {
    const std::string text = Read(std::string(KST_SOURCE_DIR) + "/packaging/windows/" + c.guide);
    ASSERT_FALSE(text.empty()) << c.guide;
    EXPECT_NE(text.find(c.words), std::string::npos) << c.guide;
  }
}

}  // namespace
