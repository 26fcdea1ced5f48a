/*
 * Moves queued receipts into the history file on a thread that the constructor starts. Run sleeps
 * until Wake or Finish, or retries every retry_ms while receipts are waiting, and calls DrainOnce
 * after each wait. DrainOnce takes the drainer lock file and appends receipts in batches, marking
 * a batch done only after its append succeeds. Say reports each change of append result through
 * tell_. Finish stops the thread and drains once more on the caller's thread.
 */
#include "service/history_writer.h"

#include <chrono>

#include "service/durable_file.h"
#include "service/receipt_columns.h"
#include "service/update_history.h"

namespace {

// Receipts a write takes at most: one append of a few kilobytes.
constexpr std::size_t kBatch = 64;

// Each pair holds French and English texts; in kUnwritable the first %s is the history's path and
// the second the queue's.
constexpr platform::WordPair kWrittenAgain = {
    "L'historique des mises à jour est de nouveau écrit ; les reçus qui attendaient y sont.",
    "The update history is written again; the receipts that waited are in it."};
constexpr platform::WordPair kLocked = {
    "L'historique des mises à jour est verrouillé par un autre programme ; les reçus attendent "
    "dans %s et y entreront dès qu'il sera libre.",
    "The update history is locked by another program; receipts wait in %s and go in as soon as "
    "it is free."};
constexpr platform::WordPair kNoFolder = {
    "L'historique des mises à jour n'a pas pu être écrit (pas de dossier de données) ; les reçus "
    "attendent dans %s.",
    "The update history could not be written (no data folder); receipts wait in %s."};
constexpr platform::WordPair kUnwritable = {
    "L'historique des mises à jour n'a pas pu être écrit dans %s ; les reçus attendent dans %s.",
    "The update history could not be written to %s; receipts wait in %s."};

}  // namespace

// thread_ is declared last, so every member Run reads is constructed before the thread starts.
HistoryWriter::HistoryWriter(ReceiptQueue& queue, platform::SystemServices& system,
                             std::function<void(const std::string&)> tell, std::uint32_t retry_ms,
                             std::int32_t language)
    : queue_(queue),
      system_(system),
      tell_(std::move(tell)),
      retry_ms_(retry_ms),
      language_(language),
      path_(HistoryPath(system)),
      thread_([this] { Run(); }) {}

// A writer that was not finished explicitly is finished here, joining the thread and draining once
// more; the leftover count is dropped.
HistoryWriter::~HistoryWriter() {
  if (thread_.joinable()) Finish();
}

void HistoryWriter::Wake() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    // The flag is set under the lock, so a wake sent before Run begins waiting is not lost: the
    // wait's predicate sees it.
    wake_ = true;
  }
  woken_.notify_one();
}

std::size_t HistoryWriter::Finish() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  woken_.notify_one();
  thread_.join();
  // The final drain runs after the join, so two drains of this writer never overlap.
  DrainOnce();
  return queue_.PendingCount(kReader);
}

void HistoryWriter::Run() {
  // Starting as All makes the first wait one for a wake rather than a timed retry.
  Drained drained = Drained::All;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      // Waiting receipts are tried again at the retry pace; otherwise the
      // writer sleeps until one comes.
      const auto woken = [this] { return wake_ || stop_; };
      // A timed wait that ends with no wake still leads to the drain below, and that drain is the
      // retry.
      if (drained == Drained::Waiting) {
        woken_.wait_for(guard, std::chrono::milliseconds(retry_ms_), woken);
      } else {
        woken_.wait(guard, woken);
      }
      // Stop takes precedence over a pending wake; receipts still queued are left to Finish's last
      // drain.
      if (stop_) return;
      wake_ = false;
    }
    drained = DrainOnce();
  }
}

HistoryWriter::Drained HistoryWriter::DrainOnce() {
  // One process drains the history at a time; another run's receipts are
  // taken by whichever holds it.
  const durable::FileLock drainer(queue_.Path() + "." + kReader + ".lock",
                                  durable::FileLock::Kind::ExclusiveIfFree);
  // Whoever holds the lock drains every run's receipts, so this one reports Waiting and tries
  // again later.
  if (!drainer.Held()) return Drained::Waiting;
  for (;;) {
    const std::vector<ReceiptQueue::Entry> entries = queue_.Pending(kReader, kBatch);
    // An empty queue ends the drain. Each append takes at most kBatch entries, so 150 pending
    // receipts take appends of 64, 64 and 22.
    if (entries.empty()) return Drained::All;
    std::string lines;
    for (const ReceiptQueue::Entry& entry : entries) {
      // A torn line (a full disk, a crash) has no receipt to write.
      if (const auto receipt = ParseReceiptLine(entry.line)) lines += HistoryLine(*receipt);
    }
    // A batch made only of torn lines counts as written, so it is marked done and leaves the
    // queue.
    const platform::AppendResult result = path_.empty() ? platform::AppendResult::Failed
                                          : lines.empty()
                                              ? platform::AppendResult::Written
                                              : system_.AppendToFile(path_, lines, HistoryHead());
    Say(result);
    // Any result other than Written leaves the batch pending for the next try.
    if (result != platform::AppendResult::Written) return Drained::Waiting;
    // Lines written but not marked come again: the history may then hold
    // a receipt twice, never none.
    if (!queue_.MarkDone(kReader, entries.back().offset_after)) return Drained::Waiting;
  }
}

void HistoryWriter::Say(platform::AppendResult result) {
  // last_said_ starts as Written, so a first success is silent, and "written again" is said only
  // after a failure was said.
  if (result == last_said_) return;
  last_said_ = result;
  switch (result) {
    case platform::AppendResult::Written:
      tell_(platform::In(kWrittenAgain, language_));
      break;
    case platform::AppendResult::Locked:
      tell_(platform::Fill(kLocked, language_, {queue_.Path()}));
      break;
    case platform::AppendResult::Failed:
      tell_(path_.empty() ? platform::Fill(kNoFolder, language_, {queue_.Path()})
                          : platform::Fill(kUnwritable, language_, {path_, queue_.Path()}));
      break;
  }
}
