// A faster line rate asked for and not had: the terminal says so once, among
// its screens, and the update goes on at 9600 to its end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testkit/terminal_run.h"
#include "update/outcome_table.h"

namespace {

using kst_test::Count;
using kst_test::TerminalRun;

// In the wizard's language, French until another is chosen.
constexpr const char* kNotice =
    "La ligne n'a pas pu passer à 115200 bauds : programmation à 9600 bauds.\n";

TEST(FastFallbackNoticeTest, OneLineWhenTheRateIsNotHadNoneWhenItIs) {
  const struct {
    const char* label;
    std::function<void(TerminalRun&, sim::LoaderDevice&)> fault;
    int notices;
  } cases[] = {
      {"switched", [](auto&, auto&) {}, 0},
      {"the loader keeps its rate",
       [](auto&, auto& device) { device.faults().keeps_rate_after_ack = true; }, 1},
      {"the adapter keeps 9600",
       [](auto& run, auto&) { run.serial.GiveRateInstead(TerminalRun::kAdapterCom, 115200, 9600); },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TerminalRun run;
    run.history = true;
    c.fault(run, run.AddDevice());
    run.update.port = 4;
    run.update.programming_rate = 115200;
    run.options.yes_no_answer = forms::ModalResult::No;
    EXPECT_EQ(run.Run(""), kExitUpdated) << run.Output();
    const std::string output = run.Output();
    EXPECT_EQ(Count(output, kNotice), c.notices) << output;
    // Said before the programming screen, not after the update.
    if (c.notices > 0) {
      EXPECT_LT(output.find(kNotice), output.find("Programmation")) << output;
    }
    EXPECT_EQ(run.errors.str().find("baud"), std::string::npos);
  }
}

}  // namespace
