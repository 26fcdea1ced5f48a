/*
 * Fills one receipt per attempt and records it. Started resets the receipt and sets its identity
 * and start columns, and Ended fills the rest from the attempt's end. Ended then hands the line to
 * the queue when one is configured, and falls back to the history file when the queue refuses it.
 * Each failure, of the queue or of the history, is told on errors_ at most once per recorder, and
 * no failure reaches the caller.
 */
#include "service/history_recorder.h"

#include <cstdio>
#include <string>
#include <utility>

#include "service/receipt.h"
#include "service/update_history.h"
#include "update/attempt_report.h"
#include "update/device_check.h"
#include "update/outcome_table.h"

namespace {

// Gives an optional number as its decimal text, or an empty field when it is absent: a variant of
// 3 gives "3", none gives "".
template <typename T>
std::string Text(const std::optional<T>& value) {
  return value ? std::to_string(*value) : std::string();
}

// The advice's lines joined, for one field of the history.
std::string OneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // Trailing newlines are dropped first, then each remaining newline becomes "; ", so "a\nb\n"
  // gives "a; b". The search resumes at the replaced position, which now holds ';', so it moves on
  // to the next newline.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
    text.replace(at, 1, "; ");
  return text;
}

// The rate programming ran at; before programming, the line's (9600) while
// the port was open; none when the device never answered.
std::string LineRate(const AttemptEnd& end) {
  const std::uint32_t rate = end.line_rate != 0 ? end.line_rate : end.port_rate;
  return rate != 0 ? std::to_string(rate) : std::string();
}

}  // namespace

namespace {

// Each pair holds a French and an English text, picked by language_; the %s takes the path passed
// to platform::Fill.
constexpr platform::WordPair kQueueUnwritable = {
    "La file des reçus %s n'a pas pu être écrite ; les essais vont directement dans "
    "l'historique des mises à jour.",
    "The receipt queue %s could not be written; attempts go straight to the update history."};
constexpr platform::WordPair kHistoryLocked = {
    "L'historique des mises à jour est verrouillé par un autre programme ; cet essai n'a pas "
    "été enregistré.",
    "The update history is locked by another program; this attempt was not recorded."};
constexpr platform::WordPair kHistoryNoFolder = {
    "L'historique des mises à jour n'a pas pu être écrit (pas de dossier de données).",
    "The update history could not be written (no data folder)."};
constexpr platform::WordPair kHistoryUnwritable = {
    "L'historique des mises à jour n'a pas pu être écrit dans %s.",
    "The update history could not be written to %s."};

}  // namespace

// now feeds every wall-clock column, and clock feeds the attempt's duration, so the two can be
// replaced separately.
HistoryRecorder::HistoryRecorder(platform::Clock& clock, platform::SystemServices& system,
                                 std::ostream& errors, bool reinstall,
                                 std::function<std::time_t()> now)
    : clock_(clock),
      system_(system),
      errors_(errors),
      reinstall_(reinstall),
      now_(std::move(now)) {}

// Replaces all settings at once; they take effect from the next Started or Ended. An empty
// adapter_serial or repeat_of leaves its column blank.
void HistoryRecorder::Configure(RecordSettings settings) {
  recording_ = settings.recording;
  queue_ = settings.queue;
  adapter_serial_ = std::move(settings.adapter_serial);
  repeat_of_ = std::move(settings.repeat_of);
  language_ = settings.language;
}

void HistoryRecorder::Started(const AttemptStart& start) {
  // The wall time is read once, so the local and UTC start columns name the same instant. The tick
  // count is kept for the duration.
  const std::time_t started_at = now_();
  started_tick_ = clock_.GetTickCount();
  // A fresh receipt clears every column of the previous attempt, so LastReceipt never mixes two
  // attempts.
  receipt_ = Receipt{};
  receipt_[ReceiptColumn::Uuid] = NewUuid();
  receipt_[ReceiptColumn::When] = LocalTimestamp(started_at);
  receipt_[ReceiptColumn::Started] = UtcTimestamp(started_at);
  receipt_[ReceiptColumn::Port] = "COM" + std::to_string(start.port);
  receipt_[ReceiptColumn::Reinstall] = reinstall_ ? "reinstall" : "";
  receipt_[ReceiptColumn::ProgramVersion] = ProgramVersion();
  if (adapter_serial_) receipt_[ReceiptColumn::AdapterSerial] = adapter_serial_(start.port);
}

void HistoryRecorder::Ended(const AttemptEnd& end) {
  // The tick difference is in milliseconds: 12345 gives 12.345 s, written as "12.3".
  seconds_ = (clock_.GetTickCount() - started_tick_) / 1000.0;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", seconds_);
  const DeviceReading& device = end.device;
  Receipt& r = receipt_;
  r[ReceiptColumn::SerialNumber] = SerialNumberText(device.serial_number);
  r[ReceiptColumn::Variant] = Text(device.variant);
  // The version before is filled only when both parts were read, e.g. "2.7" from major 2 and minor
  // 7; otherwise it stays empty.
  r[ReceiptColumn::VersionBefore] =
      device.version_major && device.version_minor
          ? Text(device.version_major) + "." + Text(device.version_minor)
          : std::string();
  r[ReceiptColumn::Image] = ImageNameOf(end);
  r[ReceiptColumn::Outcome] = AttemptWords(end);
  r[ReceiptColumn::Seconds] = seconds;
  r[ReceiptColumn::Rate] = LineRate(end);
  r[ReceiptColumn::PortAdvice] = OneLine(end.port_advice);
  r[ReceiptColumn::VersionAfter] = VersionAfterText(end);
  r[ReceiptColumn::ImageSha256] = ImageSha256Of(end);
  r[ReceiptColumn::DataBytesVerified] = std::to_string(end.data_bytes_verified);
  r[ReceiptColumn::Ended] = UtcTimestamp(now_());
  r[ReceiptColumn::Status] = std::to_string(RowOf(end.outcome).exit_status);
  r[ReceiptColumn::Stamp] = StampName(end.stamp);
  r[ReceiptColumn::Holds] = HoldsName(HoldsAfter(end));
  // The repeat lookup runs after the serial and start columns are set, because it is given both.
  if (repeat_of_)
    r[ReceiptColumn::RepeatOf] =
        repeat_of_(r[ReceiptColumn::SerialNumber], r[ReceiptColumn::Started]);
  // With recording off the receipt is still filled, so LastReceipt and LastSeconds still serve;
  // only the write is skipped.
  if (!recording_) return;
  if (queue_ != nullptr) {
    // A receipt the queue takes is done. A refused one falls through to the history file so that
    // the attempt still gets a record.
    if (queue_->Append(ReceiptLine(receipt_))) return;
    if (!queue_warned_) {
      queue_warned_ = true;
      errors_ << platform::Fill(kQueueUnwritable, language_, {queue_->Path()}) << "\n";
    }
  }
  AppendToHistory();
}

void HistoryRecorder::AppendToHistory() {
  // An empty path means no data folder; it counts as a failed append and the file system is not
  // touched.
  const std::string path = HistoryPath(system_);
  // The update goes on whatever becomes of its record; the user hears of it once.
  const platform::AppendResult appended =
      path.empty() ? platform::AppendResult::Failed
                   : system_.AppendToFile(path, HistoryLine(receipt_), HistoryHead());
  // Only the first failure is told. Its message follows the cause: locked, no folder, or
  // unwritable at the path.
  if (appended != platform::AppendResult::Written && !history_warned_) {
    history_warned_ = true;
    if (appended == platform::AppendResult::Locked) {
      errors_ << platform::In(kHistoryLocked, language_) << "\n";
    } else if (path.empty()) {
      errors_ << platform::In(kHistoryNoFolder, language_) << "\n";
    } else {
      errors_ << platform::Fill(kHistoryUnwritable, language_, {path}) << "\n";
    }
  }
}
