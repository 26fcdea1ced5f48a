#include "service/station.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "service/history_recorder.h"
#include "service/history_writer.h"
#include "service/station_line_watch.h"
#include "service/update_history.h"
#include "update/attempt_report.h"
#include "update/exit_status.h"
#include "update/pace.h"
#include "update/update_engine.h"
#include "update/update_run.h"

namespace {

constexpr std::uint32_t kPollMs = 100;    // how soon the shift hears it is to end
constexpr std::uint32_t kCountMs = 1000;  // how often the receipts waiting are counted
// A device is gone once this many wake-up ticks in a row go unanswered: one
// could be lost to a device busy leaving its loader. As many ticks of bytes
// without the answer make a device that does not answer.
constexpr int kSilentTicks = 2;

// What the whole station shares between its ports: the count, the output,
// the system's services and the error lines, one port at a time.
struct Shift {
  const StationSettings& settings;
  platform::Clock& clock;
  platform::SystemServices& system;
  StationOutput& output;
  std::ostream& errors;
  std::uint32_t started = 0;
  std::mutex lock{};
  StationTally tally{};
  std::set<std::string> told{};     // a history that cannot be written is said once
  HistoryWriter* writer = nullptr;  // with a receipt queue: takes receipts to the history
  SerialsSeen serials{};            // its own lock: asked as each receipt is made

  double Seconds() { return (clock.GetTickCount() - started) / 1000.0; }

  void Record(int port, const AttemptEnd& end, double seconds, const Receipt& receipt) {
    if (writer != nullptr) writer->Wake();
    // On the disk before the unit is shown, and outside the lock: a slow
    // disk slows this port alone.
    if (settings.report != nullptr && !settings.report->Add(receipt))
      Say("The shift report " + settings.report->Path() + " could not be written.", true);
    const std::lock_guard<std::mutex> guard(lock);
    tally.Add(port, end.outcome, seconds, !receipt[ReceiptColumn::RepeatOf].empty());
    output.UnitEnded(port, end, seconds, tally, Seconds(), receipt);
  }

  // once: said the first time only, as a unit after a unit would repeat it.
  void Say(const std::string& line, bool once = false) {
    const std::lock_guard<std::mutex> guard(lock);
    if (once && !told.insert(line).second) return;
    errors << line << "\n" << std::flush;
  }

  void Tell(std::ostringstream& lines_of_port) {
    const std::lock_guard<std::mutex> guard(lock);
    std::istringstream lines(lines_of_port.str());
    for (std::string line; std::getline(lines, line);) {
      if (told.insert(line).second) errors << line << "\n";
    }
    errors << std::flush;
    lines_of_port.str({});
  }
};

// Passes an attempt on only once a device has answered, then from the
// answer on: a station's wait (for minutes, or on a port whose adapter is
// gone) is no unit and nobody's record. lock: held across each call when
// the recorder writes the history itself (no queue), as the system's
// services are the whole station's; null with a queue, so that no port
// waits for another's record.
class UnitFilter final : public UpdateListener {
 public:
  UnitFilter(UpdateListener& inner, std::mutex* lock) : inner_(inner), lock_(lock) {}

  void Started(const AttemptStart& start) override {
    start_ = start;
    answered_ = false;
  }
  void PowerOnTick(std::int32_t ticks, bool answered) override {
    if (!answered || answered_) return;
    answered_ = true;
    Tell([&](UpdateListener& l) {
      l.Started(start_);
      l.PowerOnTick(ticks, answered);
    });
  }
  void CheckStageDone(std::int32_t stage, bool passed) override {
    Tell([&](UpdateListener& l) { l.CheckStageDone(stage, passed); });
  }
  void DeviceAccepted(const DeviceReading& reading) override {
    Tell([&](UpdateListener& l) { l.DeviceAccepted(reading); });
  }
  void ProgrammingStarted(const ProgrammingStart& start) override {
    Tell([&](UpdateListener& l) { l.ProgrammingStarted(start); });
  }
  void RowStarting(std::int32_t done, std::int32_t rows) override {
    Tell([&](UpdateListener& l) { l.RowStarting(done, rows); });
  }
  void Ended(const AttemptEnd& end) override {
    Tell([&](UpdateListener& l) { l.Ended(end); });
  }

 private:
  template <typename Call>
  void Tell(Call call) {
    if (!answered_) return;
    if (lock_ == nullptr) return call(inner_);
    const std::lock_guard<std::mutex> guard(*lock_);
    call(inner_);
  }

  UpdateListener& inner_;
  std::mutex* lock_;
  AttemptStart start_;
  bool answered_ = false;
};

// One port's attempts told to the station's output and count: a unit from
// the device's answer to its end.
class PortListener final : public UpdateListener {
 public:
  // recorder: the port's, whose receipt each unit's end event tells;
  // watch: its line, whose bytes tell a device there that does not answer.
  PortListener(int port, platform::Clock& clock, Shift& shift, const HistoryRecorder& recorder,
               const StationLineWatch& watch)
      : port_(port), clock_(clock), shift_(shift), recorder_(recorder), watch_(watch) {}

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
    const std::uint64_t bytes = watch_.BytesRead();
    noisy_ticks_ = !answered && bytes != bytes_at_tick_ ? noisy_ticks_ + 1 : 0;
    bytes_at_tick_ = bytes;
    if (!answered) {
      if ((removed_ && ticks == kPowerOnTicks) || noisy_ticks_ == kSilentTicks)
        shift_.output.NotAnswering(port_);
      return;
    }
    answered_ = true;
    removed_ = false;
    started_ = clock_.GetTickCount();
    shift_.output.UnitStarted(port_);
  }
  void DeviceAccepted(const DeviceReading& reading) override {
    shift_.output.DeviceAccepted(port_, reading);
  }
  void ProgrammingStarted(const ProgrammingStart& start) override {
    programming_started_ = clock_.GetTickCount();
    shift_.output.ProgrammingStarted(port_, start);
  }
  void RowStarting(std::int32_t done, std::int32_t rows) override {
    if (done == 0 || done >= rows) return;
    // What is left at the pace kept so far.
    const double elapsed = (clock_.GetTickCount() - programming_started_) / 1000.0;
    shift_.output.Progress(port_, static_cast<int>(100LL * done / rows),
                           elapsed * (rows - done) / done);
  }
  void Ended(const AttemptEnd& end) override {
    if (answered_)
      shift_.Record(port_, end, (clock_.GetTickCount() - started_) / 1000.0,
                    recorder_.LastReceipt());
  }

 private:
  int port_;
  platform::Clock& clock_;
  Shift& shift_;
  const HistoryRecorder& recorder_;
  bool answered_ = false;
  bool unavailable_ = false;
  bool removed_ = false;
  const StationLineWatch& watch_;
  std::uint64_t bytes_at_tick_ = 0;
  int noisy_ticks_ = 0;
  std::uint32_t started_ = 0;
  std::uint32_t programming_started_ = 0;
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
  std::ostringstream port_errors;
  HistoryRecorder recorder(line.clock, shift.system, port_errors, options.reinstall);
  recorder.SetRecording(settings.record_history);
  recorder.SetQueue(settings.receipts);
  recorder.SetRepeatOf([&shift](const std::string& serial, const std::string& started) {
    return shift.serials.FirstAttempt(serial, started);
  });
  if (settings.adapter_serial) {
    std::string adapter_serial;
    {
      const std::lock_guard<std::mutex> guard(shift.lock);
      adapter_serial = settings.adapter_serial(port);
    }
    recorder.SetAdapterSerial([adapter_serial](int) { return adapter_serial; });
  }
  UnitFilter history(recorder, settings.receipts == nullptr ? &shift.lock : nullptr);
  StationLineWatch watch(line.serial);
  PortListener listener(port, line.clock, shift, recorder, watch);
  CP04 link(watch, line.clock);
  UpdateEngine engine(link, line.clock, options,
                      EnginePlan{.wait_without_limit = true,
                                 .port_advice = [&](std::int32_t com, std::uint32_t error) {
                                   const std::lock_guard<std::mutex> guard(shift.lock);
                                   return shift.system.PortAdvice(com, error);
                                 }});
  // The history's line first: a unit is on record before it is shown.
  engine.AddListener(history);
  engine.AddListener(listener);
  // A port still waiting stops at the first request to end; a unit under
  // way finishes unless the second one cuts it short.
  const auto interrupted = [&] {
    const ShiftEnd end = settings.ending();
    return end == ShiftEnd::CutShort || (end == ShiftEnd::NoNewDevice && !listener.Answered());
  };
  while (settings.ending() == ShiftEnd::None) {
    const AttemptEnd end = RunAttempt(engine, line.clock, port, interrupted);
    if (listener.Answered()) {
      if (LeftPartialImage(end))
        port_errors << "COM" << port << ": " << PartialImageLine(end) << "\n";
      shift.Tell(port_errors);
      if (!end.PortRefused() && AwaitRemoval(settings, link, line.clock)) listener.DeviceRemoved();
      continue;
    }
    if (!end.PortRefused()) continue;
    listener.PortUnavailable(FailureLine(end));
    shift.Tell(port_errors);
    // Tried again at the power-on wait's pace, as the adapter may come back at any time.
    const std::uint32_t since = line.clock.GetTickCount();
    while (settings.ending() == ShiftEnd::None &&
           line.clock.GetTickCount() - since < kPowerOnTickMs)
      line.clock.Sleep(kPollMs);
  }
}

// The report's totals and summary, and the receipts the history has not
// taken yet saved beside it.
void FinishReport(const StationSettings& settings, Shift& shift, double shift_seconds,
                  const std::map<int, double>& port_seconds, std::size_t unrecorded) {
  ShiftReport& report = *settings.report;
  if (unrecorded > 0 && settings.receipts != nullptr) {
    std::vector<Receipt> waiting;
    for (const auto& entry : settings.receipts->Pending(HistoryWriter::kReader, unrecorded)) {
      if (auto receipt = ParseReceiptLine(entry.line)) waiting.push_back(std::move(*receipt));
    }
    const std::string saved = report.SaveUnrecorded(waiting);
    if (!saved.empty())
      shift.errors << "The units not in the update history are also in " << saved << ".\n";
  }
  std::vector<std::string> lines;
  const UnitCount none;
  for (const auto& [port, seconds] : port_seconds) {
    const auto found = shift.tally.Ports().find(port);
    lines.push_back(SummaryLine("COM" + std::to_string(port),
                                found != shift.tally.Ports().end() ? found->second : none,
                                seconds));
  }
  lines.push_back(SummaryLine("total", shift.tally.Total(), shift_seconds));
  if (!report.Finish(UtcTimestamp(std::time(nullptr)), shift.tally.Total(), shift_seconds, lines,
                     unrecorded))
    shift.errors << "The shift report " << report.Path() << " could not be written whole.\n";
  shift.errors << std::flush;
}

}  // namespace

int RunStation(const StationSettings& settings, platform::Clock& clock,
               platform::SystemServices& system, StationOutput& output, std::ostream& errors) {
  Shift shift{.settings = settings,
              .clock = clock,
              .system = system,
              .output = output,
              .errors = errors,
              .started = clock.GetTickCount()};
  std::optional<HistoryWriter> writer;
  if (settings.receipts != nullptr && settings.record_history) {
    writer.emplace(*settings.receipts, system,
                   [&shift](const std::string& line) { shift.Say(line); });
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
    FinishReport(settings, shift, shift_seconds, port_seconds, unrecorded);
  if (unrecorded > 0)
    errors << unrecorded << (unrecorded == 1 ? " unit is" : " units are")
           << " not in the update history yet: kept in " << settings.receipts->Path()
           << ", written by the next run.\n"
           << std::flush;
  const int status = shift.tally.ExitStatus();
  return status == 0 && (unrecorded > 0 || unsent.value_or(0) > 0) ? kExitNotRecorded : status;
}
