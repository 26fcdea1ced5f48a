/*
 * Turns queue lines into server rows and runs the thread that sends them. Run loops on the thread
 * Start launches: it takes up to `batch` pending entries of the "server" reader. SendBatch opens
 * the session when needed, inserts the entries, and moves the reader's cursor only after the
 * commit. Pause sleeps between looks and between retries. Wake and Finish, called from other
 * threads, set wake_, finishing_ and finish_by_ under mutex_ and notify woken_; Limit and Pause
 * read these so the thread stops by the end of the grace. failing_ lets Failed and SendBatch tell
 * the operator once per run of failures and once when sending works again.
 */
#include "receipts/receipt_sender.h"

#include <algorithm>
#include <optional>

#include "service/receipt_columns.h"

namespace receipts {
namespace {

using Clock = std::chrono::steady_clock;

// The receipt's version, the number that opens its line.
std::string LineVersion(const std::string& line) {
  // Reads the digits right after the opening key; a line that does not open with it, or has no
  // digit there, gives an empty version. For {"receipt":3,... the digits end at the comma and "3"
  // is returned.
  const std::string head = "{\"receipt\":";
  if (line.rfind(head, 0) != 0) return {};
  const std::size_t end = line.find_first_not_of("0123456789", head.size());
  // When the digits run to the end of the line, npos is passed on as the count and substr takes
  // the rest.
  return line.substr(head.size(), end == std::string::npos ? end : end - head.size());
}

}  // namespace

ServerReceipt ServerReceiptOf(const std::string& line, const std::string& station_id,
                              const std::string& operator_name) {
  ServerReceipt server;
  server.station_id = station_id;
  server.operator_name = operator_name;
  server.receipt = line;
  // A line that does not parse returns with only the station, the operator and the whole line set,
  // so the server makes its UUID from the text.
  const std::optional<Receipt> receipt = ParseReceiptLine(line);
  if (!receipt) return server;
  const Receipt& r = *receipt;
  server.uuid = r[ReceiptColumn::Uuid];
  server.port = r[ReceiptColumn::Port];
  server.adapter_serial = r[ReceiptColumn::AdapterSerial];
  server.serial_number = r[ReceiptColumn::SerialNumber];
  server.variant = r[ReceiptColumn::Variant];
  server.version_before = r[ReceiptColumn::VersionBefore];
  server.version_after = r[ReceiptColumn::VersionAfter];
  server.image = r[ReceiptColumn::Image];
  server.image_sha256 = r[ReceiptColumn::ImageSha256];
  server.outcome = r[ReceiptColumn::Outcome];
  server.exit_status = r[ReceiptColumn::Status];
  server.started = r[ReceiptColumn::Started];
  server.ended = r[ReceiptColumn::Ended];
  server.program_version = r[ReceiptColumn::ProgramVersion];
  // Taken from the line's text itself, not from the parsed columns.
  server.receipt_version = LineVersion(line);
  return server;
}

ReceiptSender::ReceiptSender(ReceiptQueue& queue, const PqApi& api, SenderSettings settings,
                             std::function<void(const std::string&)> tell)
    : queue_(queue), session_(api), settings_(std::move(settings)), tell_(std::move(tell)) {}

ReceiptSender::~ReceiptSender() {
  // A sender still running at destruction gets no grace: Finish with zero makes Limit give 1 ms
  // limits and Pause return false at once, and then it joins.
  if (thread_.joinable()) Finish(std::chrono::milliseconds(0));
}

void ReceiptSender::Start() {
  thread_ = std::thread([this] { Run(); });
}

void ReceiptSender::Wake() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex so that Pause's predicate cannot miss it between its check and its wait.
    wake_ = true;
  }
  woken_.notify_one();
}

std::size_t ReceiptSender::Finish(std::chrono::milliseconds grace) {
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
    // finish_by_ is read only while finishing_ is true.
    finish_by_ = Clock::now() + grace;
  }
  woken_.notify_one();
  if (thread_.joinable()) thread_.join();
  // Counted after the join, so it includes whatever the thread left unsent.
  return Waiting();
}

std::size_t ReceiptSender::Sent() const {
  const std::lock_guard lock(mutex_);
  return sent_;
}

std::chrono::milliseconds ReceiptSender::Limit(std::chrono::milliseconds limit) const {
  const std::lock_guard lock(mutex_);
  if (!finishing_) return limit;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(finish_by_ - Clock::now());
  // After Finish, a limit is cut to what remains of the grace but never below 1 ms. With 5000 ms
  // asked and 1500 ms left it gives 1500; once the grace has passed it gives 1.
  return std::clamp(left, std::chrono::milliseconds(1), limit);
}

bool ReceiptSender::Pause(std::chrono::milliseconds pause, bool wakeable) {
  std::unique_lock lock(mutex_);
  // The wait never outlasts the grace: with 1 s asked and 300 ms of grace left, it ends after 300
  // ms.
  const auto until =
      std::min(Clock::now() + pause, finishing_ ? finish_by_ : Clock::time_point::max());
  woken_.wait_until(lock, until, [&] {
    return (wakeable && wake_) || (finishing_ && Clock::now() >= finish_by_);
  });
  // Cleared whatever ended the wait, so a wake that came during a retry pause is not carried into
  // the next idle pause.
  wake_ = false;
  // False only when the grace is spent; an ordinary timeout or a wake returns true.
  return !(finishing_ && Clock::now() >= finish_by_);
}

void ReceiptSender::Failed(ServerError error, const std::string& message) {
  // Told once per run of failures; SendBatch clears failing_ on the first batch that goes through.
  if (failing_) return;
  failing_ = true;
  static constexpr platform::WordPair kNoSchema = {
      "la base n'a pas les tables des reçus (--receipts-init les crée)",
      "the database has no receipts' tables (--receipts-init makes them)"};
  static constexpr platform::WordPair kWaitOne = {
      "Serveur des reçus : %s ; %s reçu attend sur le disque et partira quand il répondra",
      "Receipts' server: %s; %s receipt waits on disk and goes when it answers"};
  static constexpr platform::WordPair kWaitMany = {
      "Serveur des reçus : %s ; %s reçus attendent sur le disque et partiront quand il répondra",
      "Receipts' server: %s; %s receipts wait on disk and go when it answers"};
  const std::size_t waiting = Waiting();
  const std::string why =
      error == ServerError::NoSchema ? platform::In(kNoSchema, settings_.language) : message;
  tell_(platform::Fill(waiting == 1 ? kWaitOne : kWaitMany, settings_.language,
                       {why, std::to_string(waiting)}));
}

bool ReceiptSender::SendBatch(const std::vector<ReceiptQueue::Entry>& entries) {
  // A session that was never opened, or was closed after a failed insert, is opened here within
  // the connect timeout, cut to the grace.
  if (!session_.IsOpen()) {
    const ServerAnswer opened = session_.Open(settings_.uri, Limit(settings_.connect_timeout));
    if (!opened.ok()) {
      Failed(opened.error, opened.message);
      return false;
    }
  }
  std::vector<ServerReceipt> batch;
  batch.reserve(entries.size());
  for (const auto& entry : entries)
    batch.push_back(ServerReceiptOf(entry.line, settings_.station_id, settings_.operator_name));
  const ServerAnswer answer = InsertReceipts(session_, batch, Limit(settings_.statement_timeout));
  if (!answer.ok()) {
    // Whatever state the connection is in, the next try starts afresh.
    session_.Close();
    Failed(answer.error, answer.message);
    return false;
  }
  // Committed: only now is the batch done. A cursor that cannot be written
  // sends it again, which stores nothing twice.
  if (!queue_.MarkDone(kServerReader, entries.back().offset_after)) {
    Failed(ServerError::Rejected, "the outbox's place cannot be written: " + queue_.Path());
    return false;
  }
  {
    const std::lock_guard lock(mutex_);
    // Under the mutex because Sent reads it from other threads.
    sent_ += entries.size();
  }
  if (failing_) {
    failing_ = false;
    static constexpr platform::WordPair kBack = {
        "Serveur des reçus : joint à nouveau ; les reçus qui attendaient partent",
        "Receipts' server: reached again; the receipts that waited are going"};
    tell_(platform::In(kBack, settings_.language));
  }
  return true;
}

void ReceiptSender::Run() {
  // The wait between failed sends doubles from first_retry up to longest_retry: with the defaults
  // it is 250, 500, 1000, 2000, 4000, and then 8000 ms each time.
  auto retry = settings_.first_retry;
  for (;;) {
    const auto entries = queue_.Pending(kServerReader, settings_.batch);
    if (entries.empty()) {
      {
        const std::lock_guard lock(mutex_);
        // With nothing left to send, Finish ends the thread at once rather than waiting out its
        // grace.
        if (finishing_) break;
      }
      // Appends wake the sender; the look every second catches those of
      // another process sharing the queue.
      if (!Pause(std::chrono::seconds(1), true)) break;
      continue;
    }
    if (SendBatch(entries)) {
      // A success resets the wait and looks again at once, so a backlog drains batch after batch
      // with no pause.
      retry = settings_.first_retry;
      continue;
    }
    // A server that is away is not asked again at every unit.
    if (!Pause(retry, false)) break;
    retry = std::min(retry * 2, settings_.longest_retry);
  }
  // The session is closed on the thread that used it, whatever ended the loop.
  session_.Close();
}

}  // namespace receipts
