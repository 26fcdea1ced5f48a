#include "service/station.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "service/history_writer.h"
#include "service/port_attempt.h"
#include "service/ports_shared.h"
#include "service/update_history.h"
#include "update/attempt_report.h"
#include "update/exit_status.h"
#include "update/pace.h"

namespace {

constexpr platform::WordPair kUnrecordedOne = {
    "%s unité n'est pas encore dans l'historique des mises à jour : gardée dans %s, écrite par la "
    "prochaine exécution.",
    "%s unit is not in the update history yet: kept in %s, written by the next run."};
constexpr platform::WordPair kUnrecordedMany = {
    "%s unités ne sont pas encore dans l'historique des mises à jour : gardées dans %s, écrites "
    "par "
    "la prochaine exécution.",
    "%s units are not in the update history yet: kept in %s, written by the next run."};
constexpr platform::WordPair kReportUnwritable = {"Le rapport du poste %s n'a pas pu être écrit.",
                                                  "The shift report %s could not be written."};
constexpr platform::WordPair kReportNotWhole = {
    "Le rapport du poste %s n'a pas pu être écrit en entier.",
    "The shift report %s could not be written whole."};
constexpr platform::WordPair kAlsoIn = {
    "Les unités absentes de l'historique des mises à jour sont aussi dans %s.",
    "The units not in the update history are also in %s."};

constexpr std::uint32_t kPollMs = 100;    // how soon the shift hears it is to end
constexpr std::uint32_t kCountMs = 1000;  // how often the receipts waiting are counted
// A device is gone once this many wake-up ticks in a row go unanswered: one
// could be lost to a device busy leaving its loader. As many ticks of bytes
// without the answer make a device that does not answer.
constexpr int kSilentTicks = 2;

// What the whole station shares between its ports: the count and the
// output, one port at a time, and the system's services and error lines.
struct Shift {
  const StationSettings& settings;
  platform::Clock& clock;
  PortsShared& shared;
  StationOutput& output;
  std::uint32_t started = 0;
  std::mutex lock{};
  StationTally tally{};
  HistoryWriter* writer = nullptr;  // with a receipt queue: takes receipts to the history
  SerialsSeen serials{};            // its own lock: asked as each receipt is made

  double Seconds() { return (clock.GetTickCount() - started) / 1000.0; }

  void Record(int port, const AttemptEnd& end, double seconds, const Receipt& receipt) {
    // On the disk before the unit is shown, and outside the lock: a slow
    // disk slows this port alone.
    if (settings.report != nullptr && !settings.report->Add(receipt))
      shared.SayOnce(
          platform::Fill(kReportUnwritable, settings.language, {settings.report->Path()}));
    const std::lock_guard<std::mutex> guard(lock);
    tally.Add(port, end.outcome, seconds, !receipt[ReceiptColumn::RepeatOf].empty());
    output.UnitEnded(port, end, seconds, tally, Seconds(), receipt);
  }
};

// One port's attempts told to the station's output and count: a unit from
// the device's answer to its end, its time and receipt the attempt's.
class PortListener final : public UpdateListener {
 public:
  PortListener(int port, Shift& shift, const PortAttempt& attempt)
      : port_(port), shift_(shift), attempt_(attempt) {}

  bool Answered() const { return answered_; }
  // The last unit's device is gone: a power-on wait with no answer from now
  // on is told as a device not answering.
  void DeviceRemoved() {
    removed_ = true;
    shift_.output.DeviceRemoved(port_);
  }
  // The port would not open: it is told once it opens again.
  void PortUnavailable(const std::string& why) {
    unavailable_ = true;
    shift_.output.PortUnavailable(port_, why);
  }

  void Started(const AttemptStart& /*start*/) override { answered_ = false; }
  void PowerOnTick(std::int32_t ticks, bool answered) override {
    if (unavailable_) {
      unavailable_ = false;
      shift_.output.PortBack(port_);
    }
    // Bytes on the line without the loader's answer, tick after tick: a
    // device is there, and it does not answer.
    const std::uint64_t bytes = attempt_.BytesRead();
    noisy_ticks_ = !answered && bytes != bytes_at_tick_ ? noisy_ticks_ + 1 : 0;
    bytes_at_tick_ = bytes;
    if (!answered) {
      if ((removed_ && ticks == kPowerOnTicks) || noisy_ticks_ == kSilentTicks)
        shift_.output.NotAnswering(port_);
      return;
    }
    answered_ = true;
    removed_ = false;
    shift_.output.UnitStarted(port_);
  }
  void DeviceAccepted(const DeviceReading& reading) override {
    shift_.output.DeviceAccepted(port_, reading);
  }
  void ProgrammingStarted(const ProgrammingStart& start) override {
    shift_.output.ProgrammingStarted(port_, start);
  }
  void RowStarting(std::int32_t done, std::int32_t rows) override {
    if (done == 0 || done >= rows) return;
    shift_.output.Progress(port_, static_cast<int>(100LL * done / rows),
                           attempt_.ProgrammingSecondsLeft(done, rows));
  }
  void Ended(const AttemptEnd& end) override {
    if (answered_) shift_.Record(port_, end, attempt_.Seconds(), attempt_.LastReceipt());
  }

 private:
  int port_;
  Shift& shift_;
  const PortAttempt& attempt_;
  bool answered_ = false;
  bool unavailable_ = false;
  bool removed_ = false;
  std::uint64_t bytes_at_tick_ = 0;
  int noisy_ticks_ = 0;
};

// A device left powered after its unit answers every wake-up: it stays
// that unit, never a new one, until the line goes silent. Its loader is
// told to leave after each answer, as after a unit. False: the shift ended
// first.
bool AwaitRemoval(const StationSettings& settings, CP04& link, platform::Clock& clock) {
  int silent = 0;
  while (silent < kSilentTicks) {
    const std::uint32_t tick = clock.GetTickCount();
    if (link.Connect(kConnectSeconds) == kLinkOk) {
      silent = 0;
      link.Disconnect();
    } else {
      ++silent;
    }
    // The end is heard at least once a tick, however long the wake-up took.
    do {
      if (settings.ending() != ShiftEnd::None) return false;
      if (clock.GetTickCount() - tick >= kPowerOnTickMs) break;
      clock.Sleep(kPollMs);
    } while (true);
  }
  return true;
}

// Device after device on one port until the shift ends.
void ServePort(Shift& shift, int port, StationLine line) {
  const StationSettings& settings = shift.settings;
  UpdateOptions options = settings.options;
  options.port = port;
  options.end_wait_on_port_failure = true;  // a port that is gone is told at once, then tried again
  options.whole_commands = true;            // many ports on one computer: a write per command
  PortAttempt attempt(
      line.serial, line.clock, shift.shared,
      PortAttemptSettings{
          .options = options,
          .plan = {.wait_without_limit = true},
          .record = {.recording = settings.record_history,
                     .queue = settings.receipts,
                     .adapter_serial = settings.adapter_serial,
                     .repeat_of =
                         [&shift](const std::string& serial, const std::string& started) {
                           return shift.serials.FirstAttempt(serial, started);
                         },
                     .language = settings.language},
          .units_only = true,
          .writer = shift.writer});
  PortListener listener(port, shift, attempt);
  attempt.AddListener(listener);
  // A port still waiting stops at the first request to end; a unit under
  // way finishes unless the second one cuts it short.
  const auto interrupted = [&] {
    const ShiftEnd end = settings.ending();
    return end == ShiftEnd::CutShort || (end == ShiftEnd::NoNewDevice && !listener.Answered());
  };
  while (settings.ending() == ShiftEnd::None) {
    const AttemptEnd end = attempt.Run(interrupted);
    if (listener.Answered()) {
      if (!end.PortRefused() && AwaitRemoval(settings, attempt.Link(), line.clock))
        listener.DeviceRemoved();
      continue;
    }
    if (!end.PortRefused()) continue;
    listener.PortUnavailable(FailureLine(end));
    // Tried again at the power-on wait's pace, as the adapter may come back at any time.
    const std::uint32_t since = line.clock.GetTickCount();
    while (settings.ending() == ShiftEnd::None &&
           line.clock.GetTickCount() - since < kPowerOnTickMs)
      line.clock.Sleep(kPollMs);
  }
}

// The report's totals and summary, and the receipts the history has not
// taken yet saved beside it.
void FinishReport(const StationSettings& settings, const StationTally& tally, double shift_seconds,
                  const std::map<int, double>& port_seconds, std::size_t unrecorded,
                  std::ostream& errors) {
  ShiftReport& report = *settings.report;
  if (unrecorded > 0 && settings.receipts != nullptr) {
    std::vector<Receipt> waiting;
    for (const auto& entry : settings.receipts->Pending(HistoryWriter::kReader, unrecorded)) {
      if (auto receipt = ParseReceiptLine(entry.line)) waiting.push_back(std::move(*receipt));
    }
    const std::string saved = report.SaveUnrecorded(waiting);
    if (!saved.empty()) errors << platform::Fill(kAlsoIn, settings.language, {saved}) << "\n";
  }
  std::vector<std::string> lines;
  const UnitCount none;
  for (const auto& [port, seconds] : port_seconds) {
    const auto found = tally.Ports().find(port);
    lines.push_back(SummaryLine("COM" + std::to_string(port),
                                found != tally.Ports().end() ? found->second : none, seconds));
  }
  lines.push_back(SummaryLine("total", tally.Total(), shift_seconds));
  if (!report.Finish(UtcTimestamp(std::time(nullptr)), tally.Total(), shift_seconds, lines,
                     unrecorded))
    errors << platform::Fill(kReportNotWhole, settings.language, {report.Path()}) << "\n";
  errors << std::flush;
}

}  // namespace

int RunStation(const StationSettings& settings, platform::Clock& clock,
               platform::SystemServices& system, StationOutput& output, std::ostream& errors) {
  PortsShared shared(system, errors);
  Shift shift{.settings = settings,
              .clock = clock,
              .shared = shared,
              .output = output,
              .started = clock.GetTickCount()};
  std::optional<HistoryWriter> writer;
  if (settings.receipts != nullptr && settings.record_history) {
    writer.emplace(
        *settings.receipts, system, [&shared](const std::string& line) { shared.Say(line); }, 500,
        settings.language);
    shift.writer = &*writer;
  }
  std::map<int, std::uint32_t> joined;  // each port's tick as it joined
  std::vector<std::thread> threads;
  std::atomic<int> serving{0};
  const auto join_new_ports = [&] {
    for (const int port : settings.ports()) {
      if (joined.contains(port)) continue;
      joined[port] = clock.GetTickCount();
      const StationLine line = settings.line_for(port);
      output.PortJoined(port);
      ++serving;
      threads.emplace_back([&shift, &serving, port, line] {
        ServePort(shift, port, line);
        --serving;
      });
    }
  };

  join_new_ports();
  std::uint32_t last_scan = clock.GetTickCount();
  std::uint32_t last_count = last_scan - kCountMs;
  ShiftEnd shown = ShiftEnd::None;
  for (;;) {
    const ShiftEnd end = settings.ending();
    if (end != shown) {
      shown = end;
      output.ShiftEnding(end == ShiftEnd::CutShort);
    }
    if (end != ShiftEnd::None && serving == 0) break;
    if (settings.receipts_waiting && clock.GetTickCount() - last_count >= kCountMs) {
      output.ReceiptsWaiting(settings.receipts_waiting());
      last_count = clock.GetTickCount();
    }
    clock.Sleep(kPollMs);
    if (end == ShiftEnd::None && clock.GetTickCount() - last_scan >= settings.rescan_ms) {
      join_new_ports();
      last_scan = clock.GetTickCount();
    }
  }
  for (std::thread& thread : threads) thread.join();
  const std::size_t unrecorded = writer ? writer->Finish() : 0;
  std::optional<std::size_t> unsent;
  if (settings.finish_receipts) unsent = settings.finish_receipts();

  const std::uint32_t now = clock.GetTickCount();
  std::map<int, double> port_seconds;
  for (const auto& [port, since] : joined) port_seconds[port] = (now - since) / 1000.0;
  const double shift_seconds = (now - shift.started) / 1000.0;
  output.Summary(shift.tally, shift_seconds, port_seconds, unrecorded, unsent);
  if (settings.report != nullptr)
    FinishReport(settings, shift.tally, shift_seconds, port_seconds, unrecorded, errors);
  if (unrecorded > 0)
    errors << platform::Fill(unrecorded == 1 ? kUnrecordedOne : kUnrecordedMany, settings.language,
                             {std::to_string(unrecorded), settings.receipts->Path()})
           << "\n"
           << std::flush;
  const int status = shift.tally.ExitStatus();
  return status == 0 && (unrecorded > 0 || unsent.value_or(0) > 0) ? kExitNotRecorded : status;
}
