/*
 * Builds and runs one port's update engine with its own history recorder. The port registers
 * itself as the engine's first listener, so recording happens before any front end hears an event.
 * Record serialises recorder calls on the shared system lock unless receipts go to a queue, and
 * Ended wakes the writer after each receipt. In units-only mode the receipt starts at the device's
 * first answer, and an attempt with no answer gets no record.
 */
#include "service/port_attempt.h"

#include <mutex>
#include <utility>

#include "update/attempt_report.h"
#include "update/update_run.h"

namespace {

// The port's advice through the system's services, which every port shares.
EnginePlan WithPortAdvice(EnginePlan plan, PortsShared& shared) {
  // Each port's advice request goes through shared.WithSystem rather than straight to the system
  // services.
  plan.port_advice = [&shared](std::int32_t com, std::uint32_t error) {
    return shared.WithSystem(
        [&](platform::SystemServices& system) { return system.PortAdvice(com, error); });
  };
  return plan;
}

}  // namespace

PortAttempt::PortAttempt(platform::SerialApi& serial, platform::Clock& clock, PortsShared& shared,
                         PortAttemptSettings settings)
    : clock_(clock),
      shared_(shared),
      options_(std::move(settings.options)),
      language_(settings.record.language),
      units_only_(settings.units_only),
      writer_(settings.writer),
      queued_(settings.record.queue != nullptr),
      recorder_(clock, shared.System(), errors_, options_.reinstall),
      watch_(serial),
      link_(watch_, clock),
      engine_(link_, clock, options_, WithPortAdvice(std::move(settings.plan), shared)) {
  RecordSettings record = std::move(settings.record);
  // Asked once: the adapter stays behind its port for the port's life.
  if (record.adapter_serial) {
    const int port = options_.port;
    // Asked once, at construction, through WithSystem. It is then replaced by a function that
    // returns the cached text, so later attempts on this port do not ask again.
    const std::string adapter =
        shared.WithSystem([&](platform::SystemServices&) { return record.adapter_serial(port); });
    record.adapter_serial = [adapter](int) { return adapter; };
  }
  recorder_.Configure(std::move(record));
  if (settings.trace != nullptr) settings.trace->Follow(link_);
  engine_.AddListener(*this);
}

AttemptEnd PortAttempt::Run(const std::function<bool()>& interrupted) {
  // The lines gathered during the attempt, a failed history write included, go to SayOnce
  // together, and the buffer is cleared for the next attempt.
  const AttemptEnd end = RunAttempt(engine_, clock_, options_.port, interrupted);
  if (LeftPartialImage(end))
    errors_ << "COM" << options_.port << ": " << PartialImageLine(end, language_) << "\n";
  shared_.SayOnce(errors_.str());
  errors_.str({});
  return end;
}

double PortAttempt::ProgrammingSecondsLeft(std::int32_t done, std::int32_t rows) const {
  const double elapsed = (clock_.GetTickCount() - programming_started_) / 1000.0;
  // Elapsed time per row, times the rows left: 30 s for 100 of 400 rows gives 90 s. done must be
  // above 0.
  return elapsed * (rows - done) / done;
}

template <typename Call>
void PortAttempt::Record(Call call) {
  // With a queue, the recorder touches no shared file, and no port waits
  // for another's record.
  if (queued_) return call();
  const std::lock_guard<std::mutex> guard(shared_.SystemLock());
  call();
}

void PortAttempt::Started(const AttemptStart& start) {
  start_ = start;
  answered_ = false;
  // A units-only attempt is not started here; PowerOnTick starts it at the device's first answer.
  if (!units_only_) Record([&] { recorder_.Started(start); });
}

void PortAttempt::PowerOnTick(std::int32_t /*ticks*/, bool answered) {
  // Only the first answered tick of an attempt starts its receipt, using the start saved in
  // Started.
  if (!units_only_ || !answered || answered_) return;
  answered_ = true;
  Record([&] { recorder_.Started(start_); });
}

void PortAttempt::ProgrammingStarted(const ProgrammingStart& /*start*/) {
  programming_started_ = clock_.GetTickCount();
}

void PortAttempt::Ended(const AttemptEnd& end) {
  // An unanswered units-only attempt was never started, so it is not ended or recorded either.
  if (units_only_ && !answered_) return;
  Record([&] { recorder_.Ended(end); });
  // Waking the writer lets it take the queued receipt now rather than at its next retry.
  if (writer_ != nullptr) writer_->Wake();
}
