/*
 * Turns the station's per-port events into one of three forms: plain lines prefixed with the COM
 * port, JSON events under schema 2, or a live table redrawn in place with terminal escapes. Each
 * event method takes lock_, finds or creates the port's Row, updates its state and writes a line
 * or an event. When there is a table, it is redrawn from all rows plus a total line and a notice.
 * In the line and JSON forms, a per-unit BatchOutput made at UnitStarted receives the unit's
 * detail until UnitEnded drops it. Summary prints per-port and total figures and the exit status.
 */
#include "service/station_output.h"

#include <algorithm>
#include <cstdio>

#include "update/attempt_report.h"
#include "update/exit_status.h"
#include "update/outcome_table.h"

namespace {

using platform::Fill;
using platform::In;
using platform::WordPair;

// Each pair holds a message's French and English wording; In and Fill pick one by the language
// given.
constexpr WordPair kNextDevice = {"connectez l'appareil suivant", "connect the next device"};
constexpr WordPair kNoNewDevice = {"ne prend plus d'appareil", "takes no new device"};
constexpr WordPair kUnavailable = {"port indisponible", "port unavailable"};
constexpr WordPair kRemoveDevice = {"retirez l'appareil", "remove the device"};
constexpr WordPair kNotAnswering = {"l'appareil ne répond pas", "device not answering"};
constexpr WordPair kChecking = {"vérification", "checking"};
constexpr WordPair kProgramming = {"programmation", "programming"};
constexpr WordPair kJoined = {"sur la station : %s", "on the station: %s"};
constexpr WordPair kBack = {"le port est revenu : %s", "the port is back: %s"};
constexpr WordPair kGone = {"l'appareil est parti : %s", "the device is gone: %s"};
constexpr WordPair kAnswered = {"un appareil a répondu", "a device answered"};
constexpr WordPair kPass = {"RÉUSSI", "PASS"};
constexpr WordPair kFail = {"ÉCHEC", "FAIL"};
constexpr WordPair kRepeat = {" (reprise, premier essai %s)", " (repeat, first attempt %s)"};
constexpr WordPair kCounts = {"%s (%s sur ce port, %s en tout)", "%s (%s on this port, %s in all)"};
// A station's unit is tried again on the station; a command only where the
// station cannot help (it refuses a device that may read 3.5).
constexpr WordPair kAgainHere = {
    "À faire : éteignez-le et rallumez-le sur la station, qui le reprendra.",
    "Next: switch it off and on again on the station, which takes it again."};
// The notice under the table starts as this, is replaced by kCutShort or kNoNew in ShiftEnding,
// and by kOver in Summary.
constexpr WordPair kCtrlC = {"Ctrl-C termine le poste", "Ctrl-C ends the shift"};
constexpr WordPair kCutShort = {"Fin du poste : les unités en cours sont interrompues",
                                "The shift ends: the units under way are cut short"};
constexpr WordPair kNoNew = {
    "Fin du poste : plus d'appareil nouveau ; les unités en cours se terminent (Ctrl-C à "
    "nouveau les interrompt)",
    "The shift ends: no new device; the units under way finish (Ctrl-C again cuts them short)"};
constexpr WordPair kOver = {"Le poste est terminé", "The shift is over"};
constexpr WordPair kKinds = {"%s mis à jour, %s déjà à jour, %s refusés, %s en échec",
                             "%s updated, %s already updated, %s refused, %s failed"};
constexpr WordPair kUnits = {"%s unités : %s", "%s units: %s"};
constexpr WordPair kOneUnit = {"%s unité : %s", "%s unit: %s"};
// The repeats' count said with its noun, one or several.
constexpr WordPair kRepeatOne = {"%s reprise", "%s repeat"};
constexpr WordPair kRepeats = {"%s reprises", "%s repeats"};
constexpr WordPair kFigures = {
    " ; %s ; rendement au premier passage %s % ; moyenne %s s, la plus lente %s s ; %s "
    "mises à jour/heure",
    "; %s; first-pass yield %s %; mean %s s, slowest %s s; %s updated/hour"};
constexpr WordPair kUnavailableWhy = {"%s : %s", "%s: %s"};
constexpr WordPair kTimeLeft = {", %s restantes", ", %s left"};
constexpr WordPair kUnitsColumn = {"unités", "units"};
constexpr WordPair kPerHour = {" ; %s mises à jour/heure", "; %s updated/hour"};
constexpr WordPair kNotInHistory = {
    "%s unités ne sont pas encore dans l'historique des mises à jour",
    "%s units are not in the update history yet"};
constexpr WordPair kOneNotInHistory = {
    "%s unité n'est pas encore dans l'historique des mises à jour",
    "%s unit is not in the update history yet"};
constexpr WordPair kWaitingForServer = {" ; %s reçus en attente du serveur",
                                        "; %s receipts waiting for the server"};
constexpr WordPair kNotOnServer = {
    "%s reçus ne sont pas encore sur le serveur des reçus : ils partiront avec la prochaine "
    "exécution",
    "%s receipts are not on the receipts' server yet: they go with the next run"};
constexpr WordPair kShiftOf = {"Poste de %s sur %s ports, code de sortie %s",
                               "Shift of %s on %s ports, exit status %s"};
constexpr WordPair kShiftOfOne = {"Poste de %s sur %s port, code de sortie %s",
                                  "Shift of %s on %s port, exit status %s"};
constexpr std::size_t kIndent = 7;  // a verdict's lines start under the port's state

// Words cut to lines of at most width characters, at spaces where there
// are some; nothing is left out.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Each pass takes at most width characters from at and then skips the spaces after the cut. For
  // example, "abc def ghi" at width 5 gives "abc", "def" and "ghi".
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      // Because rfind searches at and before end, a space exactly at end is found and a line of
      // exactly width characters stays whole. With no space after at, the cut falls mid-word: a
      // 25-character word at width 10 gives 10, 10 and 5 characters.
      const std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

std::string Fixed(double value) {
  char text[32];
  // One decimal place, so 12.345 becomes "12.3"; the text and JSON figures both use it.
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string Clock(double seconds) {
  // Rounded to whole seconds first, then hours appear only from one hour up: 65.4 gives "1:05" and
  // 3725 gives "1:02:05".
  const long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

std::string PortName(int port) {
  return "COM" + std::to_string(port);
}

// "10 updated, 1 already updated, 1 refused, 0 failed".
std::string Kinds(const UnitCount& count, std::int32_t language) {
  return Fill(
      kKinds, language,
      {std::to_string(count.Of(UnitKind::Updated)),
       std::to_string(count.Of(UnitKind::AlreadyUpdated)),
       std::to_string(count.Of(UnitKind::Refused)), std::to_string(count.Of(UnitKind::Failed))});
}

// "N units: kinds", one unit said as one.
std::string UnitsLine(const UnitCount& count, std::int32_t language) {
  // The singular pattern is used only for exactly one unit; zero takes the plural.
  return Fill(count.units == 1 ? kOneUnit : kUnits, language,
              {std::to_string(count.units), Kinds(count, language)});
}

}  // namespace

std::string SummaryLine(const std::string& name, const UnitCount& count, double seconds,
                        std::int32_t language) {
  std::string line = name;
  // Pads the name with spaces to at least 7 characters and always leaves at least one space.
  // "COM3" becomes "COM3   " and "total" becomes "total  ", which lines the counts up under
  // kIndent.
  line.resize(std::max<std::size_t>(line.size() + 1, 7), ' ');
  line += UnitsLine(count, language);
  line += Fill(
      kFigures, language,
      {Fill(count.repeats == 1 ? kRepeatOne : kRepeats, language, {std::to_string(count.repeats)}),
       Fixed(count.FirstPassYield()), Fixed(count.MeanSeconds()), Fixed(count.slowest),
       Fixed(count.UpdatedPerHour(seconds))});
  std::string outcomes;
  // The outcome breakdown follows count.outcomes' order and is appended in parentheses only when
  // at least one outcome was counted.
  for (const auto& [outcome, n] : count.outcomes)
    outcomes += (outcomes.empty() ? "" : ", ") + std::string(WordsOf(outcome, language)) + " " +
                std::to_string(n);
  if (!outcomes.empty()) line += " (" + outcomes + ")";
  return line;
}

namespace {

// The summary's fields of a JSON object, without its braces.
std::string SummaryFields(const UnitCount& count, double seconds) {
  std::string outcomes;
  for (const auto& [outcome, n] : count.outcomes)
    outcomes += (outcomes.empty() ? "\"" : ",\"") + std::string(::RowOf(outcome).name) +
                "\":" + std::to_string(n);
  // Both units_per_hour and updated_per_hour use the same seconds, which is the port's own time or
  // the shift's.
  return "\"units\":" + std::to_string(count.units) +
         ",\"updated\":" + std::to_string(count.Of(UnitKind::Updated)) +
         ",\"already_updated\":" + std::to_string(count.Of(UnitKind::AlreadyUpdated)) +
         ",\"refused\":" + std::to_string(count.Of(UnitKind::Refused)) +
         ",\"failed\":" + std::to_string(count.Of(UnitKind::Failed)) + ",\"outcomes\":{" +
         outcomes + "},\"mean_seconds\":" + Fixed(count.MeanSeconds()) +
         ",\"slowest_seconds\":" + Fixed(count.slowest) +
         ",\"units_per_hour\":" + Fixed(count.PerHour(seconds)) +
         ",\"updated_per_hour\":" + Fixed(count.UpdatedPerHour(seconds)) +
         ",\"repeats\":" + std::to_string(count.repeats) +
         ",\"first_pass_yield\":" + Fixed(count.FirstPassYield()) +
         ",\"seconds\":" + Fixed(seconds);
}

}  // namespace

StationOutput::StationOutput(std::ostream& out, Form form, std::size_t width, std::ostream* screen,
                             std::int32_t language)
    : out_(out),
      form_(form),
      table_(form == Form::Live ? &out : screen),
      width_(std::max<std::size_t>(width, 20)),
      language_(language),
      notice_(In(kCtrlC, language)) {}

std::string StationOutput::Words(State state) const {
  switch (state) {
    case State::NextDevice:
      return In(kNextDevice, language_);
    case State::NoNewDevice:
      return In(kNoNewDevice, language_);
    case State::Unavailable:
      return In(kUnavailable, language_);
    case State::RemoveDevice:
      return In(kRemoveDevice, language_);
    case State::NotAnswering:
      return In(kNotAnswering, language_);
    case State::Checking:
      return In(kChecking, language_);
    case State::Programming:
      return In(kProgramming, language_);
  }
  // Reached only for a value outside the listed states, which then shows as empty words.
  return {};
}

StationOutput::~StationOutput() = default;

// A linear search keeps rows in the order their ports were first heard from, which is the order of
// the table and the summary.
StationOutput::Row& StationOutput::RowOf(int port) {
  for (const auto& row : rows_) {
    if (row->port == port) return *row;
  }
  // Rows are held by unique_ptr, so a reference returned earlier stays valid when a later
  // push_back reallocates the vector.
  rows_.push_back(std::make_unique<Row>(Row{.port = port}));
  return *rows_.back();
}

void StationOutput::Line(const Row& row, const std::string& text) {
  // Writes only in the Lines form; the other forms ignore it.
  if (form_ == Form::Lines) out_ << PortName(row.port) << ": " << text << "\n" << std::flush;
}

void StationOutput::Json(const std::string& object) {
  // The schema of the batch's events, which tell each unit.
  if (form_ == Form::Json) out_ << "{\"schema\":2," << object << "}\n" << std::flush;
}

void StationOutput::PortJoined(int port) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  Line(row, Fill(kJoined, language_, {Words(State::NextDevice)}));
  Json("\"event\":\"port\",\"port\":\"" + PortName(port) + "\",\"state\":\"joined\"");
  if (table_ != nullptr) Redraw();
}

void StationOutput::PortUnavailable(int port, const std::string& why) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  // The same port and reason twice in a row prints nothing, so a port that keeps failing to open
  // does not flood the output.
  if (row.state == State::Unavailable && row.why == why) return;
  row.state = State::Unavailable;
  row.why = why;
  // Minus one hides the percent and time left in LiveLines.
  row.percent = -1;
  row.seconds_left = -1;
  Line(row, Fill(kUnavailableWhy, language_, {Words(State::Unavailable), why}));
  Json("\"event\":\"port\",\"port\":\"" + PortName(port) +
       "\",\"state\":\"unavailable\",\"words\":" + JsonString(why));
  if (table_ != nullptr) Redraw();
}

void StationOutput::PortBack(int port) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  row.state = State::NextDevice;
  Line(row, Fill(kBack, language_, {Words(State::NextDevice)}));
  Json("\"event\":\"port\",\"port\":\"" + PortName(port) + "\",\"state\":\"back\"");
  if (table_ != nullptr) Redraw();
}

void StationOutput::DeviceRemoved(int port) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  // Once the shift is ending, the row keeps NoNewDevice instead of inviting the next device. The
  // row is still created by RowOf above.
  if (ending_) return;  // the port says it takes no new device
  row.state = State::NextDevice;
  Line(row, Fill(kGone, language_, {Words(State::NextDevice)}));
  Json("\"event\":\"port\",\"port\":\"" + PortName(port) + "\",\"state\":\"removed\"");
  if (table_ != nullptr) Redraw();
}

void StationOutput::NotAnswering(int port) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  // Reported once per stretch of silence: a row already marked NotAnswering is left alone until
  // its state changes.
  if (ending_ || row.state == State::NotAnswering) return;
  row.state = State::NotAnswering;
  Line(row, Words(State::NotAnswering));
  Json("\"event\":\"port\",\"port\":\"" + PortName(port) + "\",\"state\":\"not-answering\"");
  if (table_ != nullptr) Redraw();
}

void StationOutput::UnitStarted(int port) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  row.state = State::Checking;
  // The previous unit's serial and verdict are cleared here, when the next device answers, not
  // when the last one ended.
  row.serial.clear();
  row.verdict.clear();  // the last verdict stays until the next device arrives
  row.percent = -1;
  row.seconds_left = -1;
  Line(row, In(kAnswered, language_));
  Json("\"event\":\"unit\",\"port\":\"" + PortName(port) +
       "\",\"unit\":" + std::to_string(row.units + 1));
  if (table_ != nullptr) Redraw();
  if (form_ != Form::Live) {
    // The per-unit detail goes through a BatchOutput built for this single port, so later calls
    // address it as index 0.
    row.unit = std::make_unique<BatchOutput>(
        out_, form_ == Form::Json ? BatchOutput::Form::Json : BatchOutput::Form::Lines,
        std::vector<int>{port}, language_);
  }
}

void StationOutput::DeviceAccepted(int port, const DeviceReading& reading) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  row.serial = SerialNumberText(reading.serial_number);
  if (row.unit) row.unit->DeviceAccepted(0, reading);
  if (table_ != nullptr) Redraw();
}

void StationOutput::ProgrammingStarted(int port, const ProgrammingStart& start) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  row.state = State::Programming;
  row.percent = 0;
  if (row.unit) row.unit->ProgrammingStarted(0, start);
  if (table_ != nullptr) Redraw();
}

void StationOutput::Progress(int port, int percent, double seconds_left) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  // Repeated percents are ignored, so the table redraws at most once per percent; a new time left
  // alone does not redraw.
  if (percent == row.percent) return;
  row.percent = percent;
  row.seconds_left = seconds_left;
  if (row.unit) row.unit->Progress(0, percent, seconds_left);
  if (table_ != nullptr) Redraw();
}

void StationOutput::UnitEnded(int port, const AttemptEnd& end, double seconds,
                              const StationTally& tally, double shift_seconds,
                              const Receipt& receipt) {
  const std::lock_guard<std::mutex> guard(lock_);
  Row& row = RowOf(port);
  // Keeps a copy of the whole tally and shift time so TotalLine can be drawn on later redraws
  // without them.
  tally_ = tally;
  shift_seconds_ = shift_seconds;
  ++row.units;
  // A serial read at the end takes the place of the one from DeviceAccepted; with none, the row
  // keeps what it had.
  if (end.device.serial_number) row.serial = SerialNumberText(end.device.serial_number);
  // Only an Updated outcome counts as a pass; every other kind, already updated and refused
  // included, gets the fail word and three bells.
  const bool passed = KindOf(end.outcome) == UnitKind::Updated;
  row.verdict = std::string(In(passed ? kPass : kFail, language_)) + " " +
                (row.serial.empty() ? "-" : row.serial) + " " + Fixed(seconds) +
                " s: " + AttemptWords(end, language_);
  // A non-empty RepeatOf column in the receipt marks a repeated device and names its first attempt
  // in the verdict.
  const std::string& repeat_of = receipt[ReceiptColumn::RepeatOf];
  if (!repeat_of.empty()) row.verdict += Fill(kRepeat, language_, {repeat_of});
  // A unit that did not pass: what its device now holds, and what to do with it.
  if (!passed) {
    const std::string next = NextCommand(end, port);
    // When NextCommand returns exactly the fixed command text for this same port, the station's
    // own advice is shown instead; any other command is shown through NextLine.
    const bool station_takes_it = next == "Kst90VIIMj3_5Daz --port " + PortName(port);
    row.verdict += " " + HoldsLine(end, language_) + " " +
                   (station_takes_it ? In(kAgainHere, language_) : NextLine(end, port, language_));
  }
  // After a unit, the port waits for the device to be removed, or, if the shift is ending, it
  // shows that it takes no new device.
  row.state = ending_ ? State::NoNewDevice : State::RemoveDevice;
  row.percent = -1;
  row.seconds_left = -1;
  // The BatchOutput is given its end and then freed, so the next UnitStarted makes a fresh one.
  if (row.unit) {
    row.unit->Ended(0, end, seconds, receipt);
    row.unit.reset();
  }
  Line(row, row.verdict);
  // For example, the third unit on this port and the fortieth in all gives "remove the device (3
  // on this port, 40 in all)".
  Line(row,
       Fill(kCounts, language_,
            {Words(row.state), std::to_string(row.units), std::to_string(tally.Total().units)}));
  // Bells go only to the table stream, so the lines and JSON never carry control characters.
  if (table_ != nullptr) {
    // The operator swaps the unit: one bell for a pass, three for a failure.
    *table_ << (passed ? "\a" : "\a\a\a");
    Redraw();
  }
}

void StationOutput::ReceiptsWaiting(std::size_t waiting) {
  const std::lock_guard<std::mutex> guard(lock_);
  // Only a change in the count is reported, since this is asked every second.
  if (unsent_ == waiting) return;
  unsent_ = waiting;
  Json("\"event\":\"receipts\",\"waiting\":" + std::to_string(waiting));
  if (table_ != nullptr) Redraw();
}

void StationOutput::ShiftEnding(bool cut_short) {
  const std::lock_guard<std::mutex> guard(lock_);
  notice_ = In(cut_short ? kCutShort : kNoNew, language_);
  ending_ = true;
  // Only ports that are waiting switch at once. Ports checking or programming keep their state
  // until UnitEnded sets NoNewDevice.
  for (const auto& row : rows_) {
    if (row->state == State::NextDevice || row->state == State::RemoveDevice ||
        row->state == State::NotAnswering) {
      row->state = State::NoNewDevice;
      Line(*row, Words(State::NoNewDevice));
    }
  }
  if (form_ == Form::Lines) out_ << notice_ << "\n" << std::flush;
  Json(std::string("\"event\":\"shift-ending\",\"cut_short\":") + (cut_short ? "true" : "false"));
  if (table_ != nullptr) Redraw();
}

void StationOutput::Summary(const StationTally& tally, double shift_seconds,
                            const std::map<int, double>& port_seconds, std::size_t unrecorded,
                            std::optional<std::size_t> unsent) {
  const std::lock_guard<std::mutex> guard(lock_);
  tally_ = tally;
  shift_seconds_ = shift_seconds;
  if (unsent) unsent_ = unsent;
  notice_ = In(kOver, language_);
  // With no failed unit, receipts missing from the history or the server still give
  // kExitNotRecorded. For example, 0 failures and 2 unrecorded receipts give kExitNotRecorded,
  // while a failure keeps the tally's status.
  const int status = tally.ExitStatus() == 0 && (unrecorded > 0 || unsent.value_or(0) > 0)
                         ? kExitNotRecorded
                         : tally.ExitStatus();
  if (table_ != nullptr) Redraw();
  const UnitCount none;
  for (const auto& row : rows_) {
    const auto found = tally.Ports().find(row->port);
    // A port that never finished a unit is summarised with an empty count rather than skipped.
    const UnitCount& count = found != tally.Ports().end() ? found->second : none;
    const auto in_shift = port_seconds.find(row->port);
    // A port with no time of its own is measured over the whole shift.
    const double seconds = in_shift != port_seconds.end() ? in_shift->second : shift_seconds;
    if (form_ == Form::Json) {
      Json("\"event\":\"summary\",\"port\":\"" + PortName(row->port) + "\"," +
           SummaryFields(count, seconds));
    } else {
      out_ << SummaryLine(PortName(row->port), count, seconds, language_) << "\n";
    }
  }
  if (form_ == Form::Json) {
    Json("\"event\":\"total\",\"ports\":" + std::to_string(rows_.size()) + "," +
         SummaryFields(tally.Total(), shift_seconds) +
         ",\"not_in_history\":" + std::to_string(unrecorded) +
         (unsent ? ",\"not_on_server\":" + std::to_string(*unsent) : std::string()) +
         ",\"status\":" + std::to_string(status));
  } else {
    out_ << SummaryLine("total", tally.Total(), shift_seconds, language_) << "\n";
    if (unrecorded > 0)
      out_ << Fill(unrecorded == 1 ? kOneNotInHistory : kNotInHistory, language_,
                   {std::to_string(unrecorded)})
           << "\n";
    if (unsent.value_or(0) > 0)
      out_ << Fill(kNotOnServer, language_, {std::to_string(*unsent)}) << "\n";
    // The shift length goes through Clock, so 90 minutes reads "1:30:00".
    out_ << Fill(rows_.size() == 1 ? kShiftOfOne : kShiftOf, language_,
                 {Clock(shift_seconds), std::to_string(rows_.size()), std::to_string(status)})
         << "\n"
         << std::flush;
  }
}

std::vector<std::string> StationOutput::LiveLines(const Row& row) const {
  std::string state = Words(row.state);
  // Percent and time left are added only while they are 0 or more.
  if (row.percent >= 0) state += " " + std::to_string(row.percent) + " %";
  if (row.seconds_left >= 0) state += Fill(kTimeLeft, language_, {Clock(row.seconds_left)});
  std::vector<std::string> lines;
  char line[160];
  // From 60 columns, the row has fixed fields: the port in 6, the state cut to 38, the serial in
  // 10, and then the unit count.
  if (width_ >= 60) {
    std::snprintf(line, sizeof line, "%-6s %-38.38s %-10s  %s %d", PortName(row.port).c_str(),
                  state.c_str(), row.serial.empty() ? "-" : row.serial.c_str(),
                  In(kUnitsColumn, language_), row.units);
  } else {
    // Compact: the port, its state and its units.
    std::snprintf(line, sizeof line, "%-6s %-*.*s %d", PortName(row.port).c_str(),
                  static_cast<int>(width_ > 16 ? width_ - 12 : 4),
                  static_cast<int>(width_ > 16 ? width_ - 12 : 4), state.c_str(), row.units);
  }
  lines.emplace_back(line);
  // The last verdict whole, on lines of its own under the port's.
  const std::size_t room = width_ > kIndent + 10 ? width_ - kIndent : 10;
  for (const std::string& part : Wrapped(row.verdict, room))
    lines.push_back(std::string(kIndent, ' ') + part);
  return lines;
}

std::string StationOutput::TotalLine() const {
  const UnitCount& total = tally_.Total();
  // The server count is shown only once ReceiptsWaiting or Summary has set one.
  return "total  " + UnitsLine(total, language_) +
         Fill(kPerHour, language_, {Fixed(total.UpdatedPerHour(shift_seconds_))}) +
         (unsent_ ? Fill(kWaitingForServer, language_, {std::to_string(*unsent_)}) : std::string());
}

void StationOutput::Redraw() {
  // Back up over the table drawn last, and draw each line anew.
  if (drawn_lines_ > 0) *table_ << "\x1b[" << drawn_lines_ << "A";
  std::size_t lines = 0;
  const auto draw = [&](const std::string& text) {
    *table_ << "\r\x1b[2K" << text.substr(0, width_) << "\n";
    ++lines;
  };
  for (const auto& row : rows_) {
    for (const std::string& line : LiveLines(*row)) draw(line);
  }
  for (const std::string& line : Wrapped(TotalLine(), width_)) draw(line);
  for (const std::string& line : Wrapped(notice_, width_)) draw(line);
  // A table shorter than the last leaves no old line below it.
  for (std::size_t i = lines; i < drawn_lines_; ++i) *table_ << "\r\x1b[2K\n";
  if (drawn_lines_ > lines) *table_ << "\x1b[" << drawn_lines_ - lines << "A";
  *table_ << std::flush;
  // The count saved here is how far the next redraw moves up.
  drawn_lines_ = lines;
}
