#include "service/batch_update.h"

#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "service/history_recorder.h"
#include "update/attempt_report.h"
#include "update/outcome_table.h"
#include "update/pace.h"
#include "update/update_run.h"

namespace {

// One port's attempt told to the batch's output and to the port's history
// recorder, with the times the output shows.
class PortListener final : public UpdateListener {
 public:
  PortListener(std::size_t index, std::string adapter_serial, platform::Clock& clock,
               std::mutex& system_lock, BatchOutput& output, HistoryRecorder& recorder)
      : index_(index),
        adapter_serial_(std::move(adapter_serial)),
        clock_(clock),
        system_lock_(system_lock),
        output_(output),
        recorder_(recorder) {}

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
    {
      // The system's services are the whole batch's: one port at a time.
      const std::lock_guard<std::mutex> guard(system_lock_);
      recorder_.Ended(end);
    }
    output_.Ended(index_, end, (clock_.GetTickCount() - started_) / 1000.0, adapter_serial_);
  }

 private:
  std::size_t index_;
  std::string adapter_serial_;
  platform::Clock& clock_;
  std::mutex& system_lock_;
  BatchOutput& output_;
  HistoryRecorder& recorder_;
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
  const auto run = [&](std::size_t index) {
    const BatchPort& port = ports[index];
    UpdateOptions options = settings.options;
    options.port = port.port;
    options.end_wait_on_port_failure = true;  // named at once, not waited on
    std::ostringstream port_errors;
    HistoryRecorder recorder(port.clock, system, port_errors, options.reinstall);
    recorder.SetRecording(settings.record_history);
    std::string adapter_serial;
    if (settings.adapter_serial) {
      const std::lock_guard<std::mutex> guard(system_lock);
      adapter_serial = settings.adapter_serial(port.port);
    }
    recorder.SetAdapterSerial([adapter_serial](int) { return adapter_serial; });
    PortListener listener(index, adapter_serial, port.clock, system_lock, output, recorder);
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
  output.Finish();

  for (const AttemptEnd& end : ends) {
    if (end.outcome != Outcome::Updated) return RowOf(end.outcome).exit_status;
  }
  return kExitUpdated;
}
