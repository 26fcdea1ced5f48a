#include "service/batch_update.h"

#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "service/history_recorder.h"
#include "service/history_writer.h"
#include "update/attempt_report.h"
#include "update/exit_status.h"
#include "update/outcome_table.h"
#include "update/pace.h"
#include "update/update_run.h"

namespace {

// One port's attempt told to the batch's output and to the port's history
// recorder, with the times the output shows.
class PortListener final : public UpdateListener {
 public:
  // system_lock: held across the recorder's end when it writes the
  // history itself (no queue), as the system's services are the batch's.
  PortListener(std::size_t index, platform::Clock& clock, std::mutex* system_lock,
               BatchOutput& output, HistoryRecorder& recorder, HistoryWriter* writer)
      : index_(index),
        clock_(clock),
        system_lock_(system_lock),
        output_(output),
        recorder_(recorder),
        writer_(writer) {}

  void Started(const AttemptStart& start) override {
    started_ = clock_.GetTickCount();
    recorder_.Started(start);
    output_.Started(index_);
  }
  void PowerOnTick(std::int32_t ticks, bool answered) override {
    if (!answered && ticks < kPowerOnTicks) output_.PowerOnWait(index_, PowerOnSecondsLeft(ticks));
  }
  void DeviceAccepted(const DeviceReading& reading) override {
    output_.DeviceAccepted(index_, reading);
  }
  void ProgrammingStarted(const ProgrammingStart& start) override {
    programming_started_ = clock_.GetTickCount();
    recorder_.ProgrammingStarted(start);
    output_.ProgrammingStarted(index_, start);
  }
  void RowStarting(std::int32_t done, std::int32_t rows) override {
    if (done == 0 || done >= rows) return;
    // What is left at the pace kept so far.
    const double elapsed = (clock_.GetTickCount() - programming_started_) / 1000.0;
    output_.Progress(index_, static_cast<int>(100LL * done / rows), elapsed * (rows - done) / done);
  }
  void Ended(const AttemptEnd& end) override {
    if (system_lock_ != nullptr) {
      const std::lock_guard<std::mutex> guard(*system_lock_);
      recorder_.Ended(end);
    } else {
      recorder_.Ended(end);
    }
    if (writer_ != nullptr) writer_->Wake();
    output_.Ended(index_, end, (clock_.GetTickCount() - started_) / 1000.0,
                  recorder_.LastReceipt());
  }

 private:
  std::size_t index_;
  platform::Clock& clock_;
  std::mutex* system_lock_;
  BatchOutput& output_;
  HistoryRecorder& recorder_;
  HistoryWriter* writer_;
  std::uint32_t started_ = 0;
  std::uint32_t programming_started_ = 0;
};

}  // namespace

int RunBatch(const std::vector<BatchPort>& ports, const BatchSettings& settings,
             platform::SystemServices& system, BatchOutput& output, std::ostream& errors) {
  std::vector<AttemptEnd> ends(ports.size());
  std::mutex errors_lock;
  std::mutex system_lock;
  std::set<std::string> told;  // lines said already: a history that cannot be written is said once
  const auto tell = [&](const std::string& line) {
    const std::lock_guard<std::mutex> guard(errors_lock);
    errors << line << "\n" << std::flush;
  };
  std::optional<HistoryWriter> writer;
  if (settings.receipts != nullptr && settings.record_history)
    writer.emplace(*settings.receipts, system, tell);
  const auto run = [&](std::size_t index) {
    const BatchPort& port = ports[index];
    UpdateOptions options = settings.options;
    options.port = port.port;
    options.end_wait_on_port_failure = true;  // named at once, not waited on
    std::ostringstream port_errors;
    HistoryRecorder recorder(port.clock, system, port_errors, options.reinstall);
    recorder.SetRecording(settings.record_history);
    recorder.SetQueue(settings.receipts);
    std::string adapter_serial;
    if (settings.adapter_serial) {
      const std::lock_guard<std::mutex> guard(system_lock);
      adapter_serial = settings.adapter_serial(port.port);
    }
    recorder.SetAdapterSerial([adapter_serial](int) { return adapter_serial; });
    PortListener listener(index, port.clock, settings.receipts == nullptr ? &system_lock : nullptr,
                          output, recorder, writer ? &*writer : nullptr);
    {
      CP04 link(port.serial, port.clock);
      if (settings.trace != nullptr && index == 0) settings.trace->Follow(link);
      UpdateEngine engine(link, port.clock, options,
                          EnginePlan{.port_advice = [&](std::int32_t com, std::uint32_t error) {
                            const std::lock_guard<std::mutex> guard(system_lock);
                            return system.PortAdvice(com, error);
                          }});
      engine.AddListener(listener);
      ends[index] = RunAttempt(engine, port.clock, port.port, settings.interrupted);
    }
    if (LeftPartialImage(ends[index]))
      port_errors << "COM" << port.port << ": " << PartialImageLine(ends[index]) << "\n";
    const std::lock_guard<std::mutex> guard(errors_lock);
    std::istringstream lines(port_errors.str());
    for (std::string line; std::getline(lines, line);) {
      if (told.insert(line).second) errors << line << "\n";
    }
    errors << std::flush;
  };
  std::vector<std::thread> threads;
  for (std::size_t index = 0; index < ports.size(); ++index) threads.emplace_back(run, index);
  for (std::thread& thread : threads) thread.join();
  const std::size_t unrecorded = writer ? writer->Finish() : 0;
  output.Finish();
  if (unrecorded > 0)
    errors << unrecorded << (unrecorded == 1 ? " receipt is" : " receipts are")
           << " not in the update history yet: kept in " << settings.receipts->Path()
           << ", written by the next run.\n";

  for (const AttemptEnd& end : ends) {
    if (end.outcome != Outcome::Updated) return RowOf(end.outcome).exit_status;
  }
  return unrecorded > 0 ? kExitNotRecorded : kExitUpdated;
}
