/*
 * Runs one update attempt per port, each on its own thread, and relays every attempt's events to
 * the shared BatchOutput through a PortListener that carries the port's index. All ports share one
 * PortsShared. When a receipt queue is set and history is recorded, they also share one
 * HistoryWriter, whose messages go out through PortsShared::Say. Once every thread has joined, the
 * writer is finished, then the output's summary is shown, and the exit status is picked from the
 * ends in port order.
 */
#include "service/batch_update.h"

#include <optional>
#include <string>
#include <thread>

#include "service/history_writer.h"
#include "service/port_attempt.h"
#include "service/ports_shared.h"
#include "update/exit_status.h"
#include "update/outcome_table.h"
#include "update/pace.h"

namespace {

// One port's attempt told to the batch's output, with the times the output shows.
class PortListener final : public UpdateListener {
 public:
  PortListener(std::size_t index, BatchOutput& output, const PortAttempt& attempt)
      : index_(index), output_(output), attempt_(attempt) {}

  void Started(const AttemptStart& /*start*/) override { output_.Started(index_); }
  void PowerOnTick(std::int32_t ticks, bool answered) override {
    // Only ticks with no answer and below kPowerOnTicks become wait events; answered ticks send
    // nothing.
    if (!answered && ticks < kPowerOnTicks) output_.PowerOnWait(index_, PowerOnSecondsLeft(ticks));
  }
  void DeviceAccepted(const DeviceReading& reading) override {
    output_.DeviceAccepted(index_, reading);
  }
  void ProgrammingStarted(const ProgrammingStart& start) override {
    output_.ProgrammingStarted(index_, start);
  }
  void RowStarting(std::int32_t done, std::int32_t rows) override {
    // The first row and any count at or past rows are skipped, so the percent lies strictly inside
    // 0..99. For example, done 37 of 200 gives 3700 / 200 = 18. The 64-bit product keeps a large
    // row count from overflowing int.
    if (done == 0 || done >= rows) return;
    output_.Progress(index_, static_cast<int>(100LL * done / rows),
                     attempt_.ProgrammingSecondsLeft(done, rows));
  }
  void Ended(const AttemptEnd& end) override {
    output_.Ended(index_, end, attempt_.Seconds(), attempt_.LastReceipt());
  }

 private:
  std::size_t index_;
  BatchOutput& output_;
  const PortAttempt& attempt_;
};

constexpr platform::WordPair kUnrecordedOne = {
    "%s reçu n'est pas encore dans l'historique des mises à jour : gardé dans %s, écrit par la "
    "prochaine exécution.",
    "%s receipt is not in the update history yet: kept in %s, written by the next run."};
constexpr platform::WordPair kUnrecordedMany = {
    "%s reçus ne sont pas encore dans l'historique des mises à jour : gardés dans %s, écrits par "
    "la prochaine exécution.",
    "%s receipts are not in the update history yet: kept in %s, written by the next run."};

}  // namespace

int RunBatch(const std::vector<BatchPort>& ports, const BatchSettings& settings,
             platform::SystemServices& system, BatchOutput& output, std::ostream& errors) {
  // Sized up front so that each thread writes only its own slot and no lock is needed.
  std::vector<AttemptEnd> ends(ports.size());
  PortsShared shared(system, errors);
  std::optional<HistoryWriter> writer;
  // With no queue, or with history off, no writer is made and each attempt gets a null writer.
  if (settings.receipts != nullptr && settings.record_history)
    writer.emplace(
        *settings.receipts, system, [&shared](const std::string& line) { shared.Say(line); }, 500,
        settings.language);
  const auto run = [&](std::size_t index) {
    const BatchPort& port = ports[index];
    UpdateOptions options = settings.options;
    options.port = port.port;
    options.end_wait_on_port_failure = true;  // named at once, not waited on
    // Only the port at index 0 gets the trace; every other port gets null.
    PortAttempt attempt(port.serial, port.clock, shared,
                        PortAttemptSettings{.options = options,
                                            .record = {.recording = settings.record_history,
                                                       .queue = settings.receipts,
                                                       .adapter_serial = settings.adapter_serial,
                                                       .language = settings.language},
                                            .writer = writer ? &*writer : nullptr,
                                            .trace = index == 0 ? settings.trace : nullptr});
    // Declared after attempt, so it is destroyed first and its attempt_ reference never dangles.
    PortListener listener(index, output, attempt);
    attempt.AddListener(listener);
    ends[index] = attempt.Run(settings.interrupted);
  };
  std::vector<std::thread> threads;
  // run captures ports, settings, output, shared, writer and ends by reference; they outlive the
  // threads because every thread is joined before RunBatch goes on.
  for (std::size_t index = 0; index < ports.size(); ++index) threads.emplace_back(run, index);
  for (std::thread& thread : threads) thread.join();
  // Finished only after the joins, so no attempt can still hand the writer a receipt; its count of
  // receipts left in the queue decides the message and the status.
  const std::size_t unrecorded = writer ? writer->Finish() : 0;
  output.Finish();
  // Here receipts is never null, since a nonzero count needs a writer and a writer needs a queue.
  // A count of 1 picks the singular words; 3 picks the plural.
  if (unrecorded > 0)
    errors << platform::Fill(unrecorded == 1 ? kUnrecordedOne : kUnrecordedMany, settings.language,
                             {std::to_string(unrecorded), settings.receipts->Path()})
           << "\n";

  // The first port in the given order that was not updated decides the status. For example, ends
  // Updated, WrongDevice, LinkFailure give WrongDevice's status. With no ports the loop is empty.
  for (const AttemptEnd& end : ends) {
    if (end.outcome != Outcome::Updated) return RowOf(end.outcome).exit_status;
  }
  // Not being recorded only matters once every device is updated.
  return unrecorded > 0 ? kExitNotRecorded : kExitUpdated;
}
