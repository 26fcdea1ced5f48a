// What a station tells an operator and an auditor: a verdict that cannot
// be missed (PASS or FAIL, the whole reason within the terminal's width, one
// bell or three), ports that say they take no new device once the shift
// ends, and counts that keep rework and refusals apart.
#include "service/station_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "link/Com_p04.h"
#include "service/station_tally.h"

namespace {

// Serial 412345678 has nine digits, and the verdict prints it padded to ten as 0412345678.
AttemptEnd Failed() {
  AttemptEnd end{.outcome = Outcome::LinkFailure,
                 .link_result = 31,
                 .operation = {.name = "WriteProgramWord", .row = 42}};
  end.device.serial_number = 412345678;
  return end;
}

AttemptEnd Updated() {
  AttemptEnd end{.outcome = Outcome::Updated};
  end.device.serial_number = 412345679;
  return end;
}

// The text as the terminal shows it, without the cursor's moves.
std::string Shown(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips from the escape byte up to its first letter, and the loop's own step then skips the
    // letter, so the whole sequence disappears; bells and carriage returns are dropped too.
    if (text[i] == '\x1b') {
      while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    } else if (text[i] != '\r' && text[i] != '\a') {
      shown += text[i];
    }
  }
  return shown;
}

TEST(StationOutputTest, AVerdictIsSpelledOutWholeWithinTheWidthAndRungApart) {
  // Run at both widths, so that wrapping, not cutting, is what keeps each line within bounds.
  for (const std::size_t width : {80U, 40U}) {
    SCOPED_TRACE(width);
    std::ostringstream out;
    StationOutput output(out, StationOutput::Form::Live, width);
    output.PortJoined(3);
    output.PortJoined(4);
    StationTally tally;
    const AttemptEnd failed = Failed();
    const std::string reason = "row 42";
    output.UnitStarted(3);
    // Clears what PortJoined and UnitStarted wrote, so only the verdict's text is checked.
    out.str("");
    tally.Add(3, failed.outcome, 8.3);
    output.UnitEnded(3, failed, 8.3, tally, 10, Receipt{});
    const std::string failing = out.str();
    // A failure starts with three bells, while the pass below starts with one bell followed by an
    // escape.
    EXPECT_TRUE(failing.starts_with("\a\a\a")) << failing;
    EXPECT_NE(failing.find("FAIL 0412345678"), std::string::npos) << failing;
    std::istringstream lines(Shown(failing));
    std::string joined;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), width) << line;
      std::istringstream words(line);
      // Joining every word with single spaces turns wrapped lines back into one text, so a phrase
      // split across lines can still be found.
      for (std::string word; words >> word;) joined += word + " ";
    }
    // The reason's end is there: wrapped, never cut.
    EXPECT_NE(joined.find("the port does not work (31)"), std::string::npos) << joined;

    output.UnitStarted(4);
    out.str("");
    const AttemptEnd updated = Updated();
    tally.Add(4, updated.outcome, 41.5);
    output.UnitEnded(4, updated, 41.5, tally, 60, Receipt{});
    EXPECT_TRUE(out.str().starts_with("\a\x1b")) << out.str();
    EXPECT_NE(out.str().find("PASS 0412345679"), std::string::npos);
  }
}

// The Lines form is used. COM3 is waiting when the end is asked for and says so at once; COM4 is
// busy and says it only at the end of its unit, in place of the usual invitation to connect the
// next device.
TEST(StationOutputTest, AfterTheFirstRequestToEndEveryWaitingPortTakesNoNewDevice) {
  std::ostringstream out;
  StationOutput output(out, StationOutput::Form::Lines);
  output.PortJoined(3);
  output.PortJoined(4);
  output.UnitStarted(4);
  output.ShiftEnding(false);
  EXPECT_NE(out.str().find("COM3: takes no new device\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("COM4: takes no new device\n"), std::string::npos) << out.str();
  StationTally tally;
  tally.Add(4, Outcome::Updated, 40);
  output.UnitEnded(4, Updated(), 40, tally, 50, Receipt{});
  EXPECT_NE(out.str().find("COM4: takes no new device ("), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("connect the next device ("), std::string::npos) << out.str();
}

// A failed unit's verdict says what its device holds and what to do; the
// station's words, counts and summary are in the run's language.
TEST(StationOutputTest, EveryWordIsInTheRunsLanguage) {
  // For each language, the phrases that must appear and the other language's phrases that must
  // not.
  const struct {
    std::int32_t language;
    std::vector<const char*> expected, other;
  } cases[] = {
      {platform::kFrench,
       {"ÉCHEC 0412345678", "contient maintenant", "À faire : éteignez-le et rallumez-le",
        "RÉUSSI 0412345679", "retirez l'appareil", "unités", "Fin du poste", "code de sortie"},
       {"FAIL", "PASS", "holds", "Next", "remove", "units", "shift", "exit status", "updated"}},
      {platform::kEnglish,
       {"FAIL 0412345678", "now holds", "Next: switch it off and on again on the station",
        "PASS 0412345679", "remove the device", "units", "The shift ends", "exit status"},
       {"ÉCHEC", "RÉUSSI", "contient", "À faire", "retirez", "unités", "poste", "code de sortie"}},
  };
  for (const auto& c : cases) {
    for (const auto form : {StationOutput::Form::Lines, StationOutput::Form::Live}) {
      SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(static_cast<int>(form)));
      std::ostringstream out;
      {
        // A width of 200 and no separate screen; the inner block makes the output finish before
        // its text is read.
        StationOutput output(out, form, 200, nullptr, c.language);
        output.PortJoined(3);
        output.PortJoined(4);
        StationTally tally;
        output.UnitStarted(3);
        tally.Add(3, Outcome::LinkFailure, 8.3);
        output.UnitEnded(3, Failed(), 8.3, tally, 10, Receipt{});
        output.UnitStarted(4);
        tally.Add(4, Outcome::Updated, 41.5);
        output.UnitEnded(4, Updated(), 41.5, tally, 60, Receipt{});
        output.ShiftEnding(false);
        // 61 is the shift's length, and each port has been present for all of it.
        output.Summary(tally, 61, {{3, 61.0}, {4, 61.0}});
      }
      // Words as read, whatever the wrapping.
      std::istringstream read(Shown(out.str()));
      std::string shown;
      for (std::string word; read >> word;) shown += word + " ";
      // These two fixed names are printed the same in every language, so they are cut out before
      // the search and cannot match either list.
      for (const std::string name : {"Satellite de la KST90 SII", "WriteProgramWord"})
        for (auto at = shown.find(name); at != std::string::npos; at = shown.find(name))
          shown.erase(at, name.size());
      for (const char* words : c.expected)
        EXPECT_NE(shown.find(words), std::string::npos) << words << "\n" << shown;
      for (const char* words : c.other)
        EXPECT_EQ(shown.find(words), std::string::npos) << words << "\n" << shown;
    }
  }
}

// --json to a pipe: every line there is JSON, and the table goes to the terminal.
TEST(StationOutputTest, JsonToAPipeStillDrawsTheTableOnTheTerminal) {
  std::ostringstream out, screen;
  // In the Json form the table goes to the separate screen stream, which leaves out holding only
  // JSON lines.
  StationOutput output(out, StationOutput::Form::Json, 80, &screen);
  output.PortJoined(3);
  output.UnitStarted(3);
  StationTally tally;
  tally.Add(3, Outcome::Updated, 40);
  output.UnitEnded(3, Updated(), 40, tally, 50, Receipt{});
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.starts_with("{\"schema\":2,") && line.ends_with("}")) << line;
  EXPECT_NE(out.str().find("\"event\":\"end\""), std::string::npos);
  EXPECT_NE(screen.str().find("PASS 0412345679"), std::string::npos) << screen.str();
}

TEST(StationTallyTest, RepeatsAndRefusalsStayOutOfTheFirstPassAndTheRate) {
  SerialsSeen seen;
  // A serial's first sighting returns empty and a later one returns the first time; an empty
  // serial is never remembered.
  EXPECT_EQ(seen.FirstAttempt("0412345678", "2026-12-13T08:00:00Z"), "");
  EXPECT_EQ(seen.FirstAttempt("0412345678", "2026-12-13T09:00:00Z"), "2026-12-13T08:00:00Z");
  EXPECT_EQ(seen.FirstAttempt("", "2026-12-13T09:00:00Z"), "");
  EXPECT_EQ(seen.FirstAttempt("", "2026-12-13T09:01:00Z"), "");

  StationTally tally;
  tally.Add(3, Outcome::LinkFailure, 10);
  tally.Add(3, Outcome::Updated, 40, /*repeat=*/true);  // the failed unit, reworked
  tally.Add(4, Outcome::Updated, 50);
  tally.Add(4, Outcome::SerialNumber, 2);
  tally.Add(4, Outcome::AlreadyUpdated, 2, /*repeat=*/true);
  const UnitCount& total = tally.Total();
  // Five units and two repeats. The yield of 50 is one updated unit out of two counted, so the
  // repeats and the SerialNumber outcome stay out of it.
  EXPECT_EQ(total.units, 5);
  EXPECT_EQ(total.repeats, 2);
  EXPECT_DOUBLE_EQ(total.FirstPassYield(), 50.0);
  // Over 3600 s, two Updated outcomes (the rework included) give 2 per hour, and all five units
  // give 5.
  EXPECT_DOUBLE_EQ(total.UpdatedPerHour(3600), 2.0);
  EXPECT_DOUBLE_EQ(total.PerHour(3600), 5.0);
  // On COM4 only the first Updated unit counts, giving 100.
  EXPECT_DOUBLE_EQ(tally.Ports().at(4).FirstPassYield(), 100.0);
  EXPECT_EQ(tally.ExitStatus(), 3);
}

}  // namespace
