// Four devices at once in virtual time, one per port, each port on its own
// simulated line and clock: a table of per-port faults (one refused, one
// pulled out, one silent, one updated). Each port ends as the same device
// ends alone, the device updated holds the image, and the batch's status is
// the first failed port's.
#include "service/batch_update.h"

#include <gtest/gtest.h>

#include <ctime>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/simulated_machine.h"
#include "testkit/update_fixture.h"
#include "update/outcome_table.h"

namespace {

struct PortCase {
  const char* label;
  int port;
  sim::DeviceConfig device;
  sim::Faults faults;
  std::optional<std::size_t> unplug_after;
  Outcome outcome;
};

const std::vector<PortCase>& Cases() {
  static const std::vector<PortCase> cases = {
      {"refused", 3, {.serial_number = 399999999}, {}, {}, Outcome::SerialNumber},
      {"pulled out", 4, {}, {}, 3000, Outcome::LinkFailure},
      {"silent", 5, {}, {.silent = true}, {}, Outcome::PowerOnTimeout},
      {"updated", 6, {.variant = 4}, {}, {}, Outcome::Updated},
  };
  return cases;
}

// A port of its own: a line, a clock and the device behind it (none when
// the port is not there).
struct Line {
  Line() = default;
  explicit Line(const PortCase& c) {
    sim::LoaderDevice& added = serial.AddDevice(c.port, c.device);
    added.faults() = c.faults;
    if (c.unplug_after) serial.UnplugAfterBytes(c.port, *c.unplug_after);
    device = &added;
  }
  platform::VirtualClock clock;
  sim::SimulatedSerial serial{clock};
  sim::LoaderDevice* device = nullptr;
};

struct Batch {
  explicit Batch(const std::vector<PortCase>& cases) {
    system.data_directory = "/home/tech/.local/share";
    for (const PortCase& c : cases) {
      lines.push_back(std::make_unique<Line>(c));
      ports.push_back(BatchPort{c.port, lines.back()->serial, lines.back()->clock});
      numbers.push_back(c.port);
    }
  }
  int Run(BatchOutput::Form form, std::int32_t language = platform::kEnglish) {
    BatchOutput output(out, form, numbers, language);
    return RunBatch(
        ports, {.options = {}, .record_history = true, .interrupted = {}, .language = language},
        system, output, errors);
  }
  std::vector<std::unique_ptr<Line>> lines;
  std::vector<BatchPort> ports;
  std::vector<int> numbers;
  kst_test::FakeSystemServices system;
  std::ostringstream out;
  std::ostringstream errors;
};

// The attempt's own: its UUID and the wall clock's start and end.
std::string WithoutTimesAndUuid(const std::string& line) {
  static const std::regex own("\"(started|ended|uuid)\":\"[^\"]*\"");
  return std::regex_replace(line, own, "\"$1\":\"\"");
}

std::string UuidOf(const std::string& line) {
  std::smatch match;
  static const std::regex uuid("\"uuid\":\"([^\"]*)\"");
  return std::regex_search(line, match, uuid) ? match[1].str() : std::string();
}

// The JSON line of the port's end.
std::string EndLine(const std::string& output, int port) {
  std::istringstream lines(output);
  const std::string head =
      "{\"schema\":2,\"event\":\"end\",\"port\":\"COM" + std::to_string(port) + "\"";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(head, 0) == 0) return line;
  }
  return {};
}

TEST(BatchUpdateTest, EachPortEndsAsAloneAndTheOthersAreUntouched) {
  Batch batch(Cases());
  EXPECT_EQ(batch.Run(BatchOutput::Form::Json), kExitSerialNumber);  // the first port's

  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const PortCase& c = Cases()[i];
    SCOPED_TRACE(c.label);
    Batch alone({c});
    alone.Run(BatchOutput::Form::Json);
    // The same bytes on the line, at the same moments, as for the device alone.
    EXPECT_EQ(batch.lines[i]->device->log().size(), alone.lines[0]->device->log().size());
    EXPECT_EQ(batch.lines[i]->device->BytesInLog(sim::Direction::kToDevice),
              alone.lines[0]->device->BytesInLog(sim::Direction::kToDevice));
    EXPECT_EQ(batch.lines[i]->clock.Now(), alone.lines[0]->clock.Now());
    const std::string end = EndLine(batch.out.str(), c.port);
    EXPECT_NE(end.find(std::string("\"outcome\":\"") + RowOf(c.outcome).name + "\""),
              std::string::npos)
        << end;
    EXPECT_EQ(WithoutTimesAndUuid(end), WithoutTimesAndUuid(EndLine(alone.out.str(), c.port)));
    // The end event and the history tell the same receipt.
    const std::string uuid = UuidOf(end);
    EXPECT_EQ(uuid.size(), 36U) << end;
    EXPECT_NE(batch.system.files.begin()->second.find("," + uuid), std::string::npos);
  }
  const sim::LoaderDevice& updated = *batch.lines[3]->device;
  const auto expected = kst_test::ExpectedAfterUpdate(
      "firmware_b.hex",
      *Batch({{"fresh", 6, {.variant = 4}, {}, {}, Outcome::Updated}}).lines[0]->device);
  EXPECT_EQ(updated.program(), expected.program);
  EXPECT_EQ(updated.data(), expected.data);
  // One history line per device, after the head line.
  ASSERT_EQ(batch.system.files.size(), 1U);
  const std::string& history = batch.system.files.begin()->second;
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 1 + 4) << history;
}

// Not on a terminal: a line per event and port, the progress every tenth,
// and a summary line per port at the end.
TEST(BatchUpdateTest, PlainLinesThenASummaryPerPort) {
  Batch batch({Cases()[0], Cases()[3]});
  EXPECT_EQ(batch.Run(BatchOutput::Form::Lines), kExitSerialNumber);
  const std::string out = batch.out.str();
  for (const char* line : {"COM3: refused: serial number out of range in ",
                           "COM6: programming at 9600 baud\n", "COM6: 50 %\n", "COM6: updated in ",
                           "COM3   0399999999  refused: serial number out of range (",
                           "COM6   0412345678  updated ("}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  EXPECT_EQ(out.find("COM6: 100 %"), std::string::npos) << out;
}

// --quiet: the summary line alone.
// The summary's line, then what the device holds and what to do next.
TEST(BatchUpdateTest, QuietSaysOnlyTheSummary) {
  Batch batch({Cases()[0]});
  batch.Run(BatchOutput::Form::Quiet);
  const std::string out = batch.out.str();
  EXPECT_EQ(out.rfind("COM3   0399999999  refused: serial number out of range (", 0), 0U) << out;
  EXPECT_NE(out.find("s)\nCOM3: The Satellite de la KST90 SII now holds: nothing changed.\n"
                     "COM3: Next: nothing; this program will not change it.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
}

// Words only one language has. The device's name and the loader's
// operations are the same in both.
const char* const kEnglishOnly[] = {"holds",   "Next",  " the ", "waiting", "serial number",
                                    "refused", "reply", "baud ", " in "};
const char* const kFrenchOnly[] = {"contient", "À faire", " le ",  "attente", "numéro de série",
                                   "refusé",   "réponse", "bauds", " en "};

std::string WithoutDeviceName(std::string text) {
  const std::string name = "Satellite de la KST90 SII";
  for (auto at = text.find(name); at != std::string::npos; at = text.find(name))
    text.erase(at, name.size());
  return text;
}

// Every port's lines and summary in the run's language, each ending with
// what the device holds and what to do next.
TEST(BatchUpdateTest, EveryLineIsInTheRunsLanguage) {
  for (const auto form : {BatchOutput::Form::Lines, BatchOutput::Form::Live}) {
    for (const std::int32_t language : {platform::kFrench, platform::kEnglish}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(form)) +
                   (language == 0 ? " French" : " English"));
      Batch batch(Cases());
      batch.system.data_directory.clear();  // the history cannot be written, which is said
      batch.Run(form, language);
      const std::string out = WithoutDeviceName(batch.out.str() + batch.errors.str());
      EXPECT_NE(batch.errors.str().find(language == platform::kFrench ? "historique" : "history"),
                std::string::npos)
          << batch.errors.str();
      for (const char* word : language == platform::kFrench ? kEnglishOnly : kFrenchOnly)
        EXPECT_EQ(out.find(word), std::string::npos) << word << "\n" << out;
      for (const int port : {3, 4, 5, 6})
        EXPECT_NE(out.find("COM" + std::to_string(port) +
                           (language == platform::kFrench ? ": À faire : " : ": Next: ")),
                  std::string::npos)
            << port << "\n"
            << out;
    }
  }
}

// A port that will not open is told as alone: its cause and what stood in
// the way, in every form of output.
TEST(BatchUpdateTest, APortThatWillNotOpenIsToldWithItsAdvice) {
  for (const auto form :
       {BatchOutput::Form::Lines, BatchOutput::Form::Quiet, BatchOutput::Form::Json}) {
    Batch batch({Cases()[3]});
    // Its own line and clock: each port's thread owns them.
    batch.lines.push_back(std::make_unique<Line>());
    batch.ports.push_back(BatchPort{9, batch.lines.back()->serial, batch.lines.back()->clock});
    batch.numbers.push_back(9);
    batch.system.port_advice = "the adapter on COM9 is not plugged in";
    EXPECT_EQ(batch.Run(form), kExitPowerOnTimeout);
    const std::string out = batch.out.str();
    EXPECT_NE(out.find(form == BatchOutput::Form::Json
                           ? "\"port_advice\":\"the adapter on COM9 is not plugged in\""
                           : "COM9: the adapter on COM9 is not plugged in\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("power-on time-out: Connect: "), std::string::npos) << out;
  }
}

}  // namespace

// Through the several ports' path, at the documented rate, on lines that
// keep the wire's pace: a stray after program word 300 in two of its
// timings, a word lost a few words later, beside a healthy device. The
// faulty ports end as transmission failures without the stamp; the healthy
// one is updated whole.
TEST(BatchUpdateTest, AStrayThenALostWordNeverEndsStampedAndTheHealthyPortIsUpdated) {
  const std::vector<PortCase> cases = {
      {"stray behind the reply, word 303 lost",
       3,
       {},
       {.stray_after_program_word = 300, .dropped_program_word = 303},
       {},
       Outcome::LinkFailure},
      {"stray during word 301, word 301 lost",
       4,
       {},
       {.stray_after_program_word = 300,
        .dropped_program_word = 301,
        .stray_during_next_command = true},
       {},
       Outcome::LinkFailure},
      {"healthy", 6, {.variant = 4}, {}, {}, Outcome::Updated},
  };
  Batch batch(cases);
  EXPECT_EQ(batch.Run(BatchOutput::Form::Json), kExitTransmissionFailure);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    const std::string end = EndLine(batch.out.str(), cases[i].port);
    EXPECT_NE(end.find(std::string("\"outcome\":\"") + RowOf(cases[i].outcome).name + "\""),
              std::string::npos)
        << end;
    const auto& data = batch.lines[i]->device->data();
    const bool stamped = data[sim::kVersionMajorAddress] == kInstalledMajor &&
                         data[sim::kVersionMinorAddress] == kInstalledMinor;
    EXPECT_EQ(stamped, cases[i].outcome == Outcome::Updated);
  }
}
