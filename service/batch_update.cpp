#include "service/batch_update.h"

#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "service/history_recorder.h"
#include "update/update_run.h"
#include "wizard/outcome_table.h"

namespace {

// One port's run told to the batch's output and to the port's history
// recorder, with the times the output shows.
class PortListener final : public RunListener {
 public:
  PortListener(std::size_t index, int port, platform::Clock& clock,
               platform::SystemServices& system, std::mutex& system_lock, BatchOutput& output,
               HistoryRecorder& recorder)
      : index_(index),
        port_(port),
        clock_(clock),
        system_(system),
        system_lock_(system_lock),
        output_(output),
        recorder_(recorder) {}

  void Started(const AttemptStart& start) override {
    started_ = clock_.GetTickCount();
    recorder_.AttemptStarted(start);
    output_.Started(index_);
  }
  void PowerOnWait(double seconds_left) override { output_.PowerOnWait(index_, seconds_left); }
  void DeviceAccepted(const DeviceReading& reading) override {
    output_.DeviceAccepted(index_, reading);
  }
  void ProgrammingStarted(const ProgrammingStart& start) override {
    programming_started_ = clock_.GetTickCount();
    recorder_.ProgrammingStarted(start);
    output_.ProgrammingStarted(index_, start);
  }
  void RowsDone(std::int32_t done, std::int32_t rows) override {
    // What is left at the pace kept so far.
    const double elapsed = (clock_.GetTickCount() - programming_started_) / 1000.0;
    output_.Progress(index_, static_cast<int>(100LL * done / rows), elapsed * (rows - done) / done);
  }
  void Ended(const AttemptEnd& end) override {
    AttemptEnd told = end;
    {
      // The system's services are the whole batch's: one port at a time.
      const std::lock_guard<std::mutex> guard(system_lock_);
      if (told.outcome == Outcome::PowerOnTimeout) {
        const auto error = told.PortRefused() ? static_cast<std::uint32_t>(told.link_result) : 0u;
        told.port_advice = system_.PortAdvice(port_, error);
      }
      recorder_.AttemptEnded(told);
    }
    output_.Ended(index_, told, (clock_.GetTickCount() - started_) / 1000.0);
  }

 private:
  std::size_t index_;
  int port_;
  platform::Clock& clock_;
  platform::SystemServices& system_;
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
    PortListener listener(index, port.port, port.clock, system, system_lock, output, recorder);
    {
      CP04 link(port.serial, port.clock);
      ends[index] = RunUpdate(link, port.clock, options, listener, settings.interrupted);
    }
    if (ends[index].outcome == Outcome::CutShort &&
        ends[index].loader_state == kLoaderProgramming) {
      port_errors << "COM" << port.port << ": the update was cut short during programming: the "
                  << CP04::DeviceName()
                  << " now holds a partial image and must be updated again.\n";
    }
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
