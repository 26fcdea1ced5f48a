// Every way an update ends, run from the command line with --yes in both
// languages and for scripts in JSON: each says what the device now holds
// and the command to run next, and a run in one language prints no line of
// the other (the boxes' French captions and buttons apart).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "testkit/terminal_run.h"
#include "update/exit_status.h"

namespace {

using kst_test::Count;
using kst_test::TerminalRun;

struct Ending {
  const char* label;
  std::function<void(kst_test::SimulatedMachine&, sim::LoaderDevice&)> arrange;
  int status;
  const char* holds;    // the JSON's
  const char* english;  // in the English holds line
  const char* french;   // in the French one
  const char* next;     // the command to run next; "" for none
};

void Nothing(kst_test::SimulatedMachine& /*machine*/, sim::LoaderDevice& /*device*/) {}

const std::vector<Ending>& Endings() {
  static const std::vector<Ending> endings = {
      {"untouched: the unlock refused",
       [](auto&, sim::LoaderDevice& d) { d.faults().refused_command = 131; },
       kExitTransmissionFailure, "untouched", "nothing changed, version 3.4.",
       "rien de changé, la version 3.4.", "Kst90VIIMj3_5Daz --port COM4"},
      {"partial image: a program word refused",
       [](auto&, sim::LoaderDevice& d) { d.faults().refused_program_word = 5; },
       kExitTransmissionFailure, "partial-image", "up to word 4 of ", "jusqu'au mot 4 sur ",
       "Kst90VIIMj3_5Daz --port COM4"},
      {"complete", Nothing, kExitUpdated, "complete", "the whole image A, version 3.5",
       "l'image A complète, version 3.5", ""},
      {"stamp started: its second byte refused",
       [](auto&, sim::LoaderDevice& d) { d.faults().refused_data_address = 126; },
       kExitTransmissionFailure, "stamp-partial", "possibly written in part",
       "peut-être en partie écrit", "Kst90VIIMj3_5Daz --port COM4 --reinstall"},
      // Refused before the version is read.
      {"refused: serial number out of range", Nothing, kExitSerialNumber, "untouched",
       "holds: nothing changed.", "rien de changé.", ""},
      {"already updated", Nothing, kExitNotOlder, "untouched", "nothing changed, version 3.5",
       "rien de changé, la version 3.5", ""},
      {"pulled cable during programming",
       [](kst_test::SimulatedMachine& m, auto&) {
         m.serial.UnplugAfterBytes(kst_test::SimulatedMachine::kAdapterCom, 3000);
       },
       kExitTransmissionFailure, "partial-image", "without the version stamp",
       "sans le tampon de version", "Kst90VIIMj3_5Daz --port COM4"},
      {"port busy",
       [](kst_test::SimulatedMachine& m, auto&) {
         ASSERT_NE(m.serial.CreateFileA("\\\\.\\COM4"), platform::kInvalidHandle);
       },
       kExitPowerOnTimeout, "untouched", "holds: nothing changed.", "rien de changé.",
       "Kst90VIIMj3_5Daz --port COM4"},
  };
  return endings;
}

sim::DeviceConfig ConfigFor(const std::string& label) {
  sim::DeviceConfig config;
  if (label.starts_with("refused")) config.serial_number = 123;
  if (label == "already updated") config.version_minor = 5;
  return config;
}

// Words only one language has, in the program's own lines (the device's
// name, the same in both, taken out first).
const char* const kEnglishOnly[] = {"holds",   "Next",  " the ", "failure",
                                    "refused", "reply", "denied"};
const char* const kFrenchOnly[] = {"contient", "À faire", " le ", "échec",
                                   "refusé",   "réponse", "accès"};

std::string WithoutDeviceName(std::string text) {
  const std::string name = CP04::DeviceName();
  for (auto at = text.find(name); at != std::string::npos; at = text.find(name))
    text.erase(at, name.size());
  return text;
}

TEST(EndingsTest, EachEndingSaysWhatTheDeviceHoldsAndWhatToRunInOneLanguage) {
  for (const Ending& ending : Endings()) {
    for (const std::int32_t language : {0, 1}) {
      SCOPED_TRACE(std::string(ending.label) + (language == 0 ? ", French" : ", English"));
      TerminalRun run;
      sim::LoaderDevice& device = run.AddDevice(ConfigFor(ending.label));
      ending.arrange(run, device);
      run.language = language;
      run.update.port = 4;
      run.options.yes_no_answer = forms::ModalResult::Yes;
      run.answer_given = true;
      EXPECT_EQ(run.Run(""), ending.status) << run.Output();
      const std::string errors = run.errors.str();
      EXPECT_EQ(Count(errors, language == 0 ? ending.french : ending.english), 1) << errors;
      const std::string next = ending.next;
      if (!next.empty()) {
        EXPECT_EQ(Count(errors, next + "\n"), 1) << errors;
      } else if (ending.status == kExitUpdated) {
        EXPECT_EQ(Count(errors, "Kst90VIIMj3_5Daz --port COM4\n"), 1) << errors;  // the next one
      } else {
        EXPECT_EQ(Count(errors, language == 0 ? "À faire : rien" : "Next: nothing"), 1) << errors;
      }
      for (const char* word : language == 0 ? kEnglishOnly : kFrenchOnly)
        EXPECT_EQ(WithoutDeviceName(errors).find(word), std::string::npos) << word << "\n"
                                                                           << errors;
    }
  }
}

// Off the wizard, for scripts: the same endings in the JSON end event.
TEST(EndingsTest, TheJsonEndEventNamesWhatTheDeviceHoldsAndTheNextCommand) {
  for (const Ending& ending : Endings()) {
    SCOPED_TRACE(ending.label);
    kst_test::SimulatedMachine machine;
    machine.ListAdapter();
    sim::LoaderDevice& device = machine.AddDeviceOnAdapter(ConfigFor(ending.label));
    ending.arrange(machine, device);
    std::string report;
    struct Report final : ReportOutput {
      explicit Report(std::string& text) : text_(text) {}
      std::ostream& Stream() override { return stream_; }
      bool Live() const override { return false; }
      void Finished(bool /*error*/) override { text_ = stream_.str(); }
      std::string& text_;
      std::ostringstream stream_;
    };
    const EntryPoint entry{.terminal = true,
                           .show_usage = [](const std::string&, bool, bool) {},
                           .open_report = [&report] { return std::make_unique<Report>(report); }};
    const char* argv[] = {"Kst90VIIMj3_5Daz", "--port", "COM4", "--json", "--no-history"};
    EXPECT_EQ(ProgramEntry(5, argv, entry, machine.services, machine.clock), ending.status);
    const std::string next = ending.next;
    EXPECT_EQ(Count(report, std::string("\"holds\":\"") + ending.holds + "\""), 1) << report;
    EXPECT_EQ(
        Count(report, next.empty() ? std::string("\"next\":null") : "\"next\":\"" + next + "\""), 1)
        << report;
  }
}

// --yes on a terminal nobody types on: an ending that goes back to step 6
// (the refusal's Yes) or shows an OK box (the power-on time-out) ends the
// run with the outcome's status instead of waiting for a key.
TEST(EndingsTest, AnAnswerGivenNeverWaitsForAKey) {
  const struct {
    const char* label;
    bool switched_on;
    int status;
  } cases[] = {{"already updated", true, kExitNotOlder},
               {"switched off", false, kExitPowerOnTimeout},
               {"complete", true, kExitUpdated}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TerminalRun run;
    if (c.switched_on) run.AddDevice(ConfigFor(c.label));
    run.update.port = 4;
    run.options.yes_no_answer = forms::ModalResult::Yes;
    run.answer_given = true;
    run.keep_input_open = true;
    EXPECT_EQ(run.Run(""), c.status) << run.Output();
  }
}

}  // namespace
