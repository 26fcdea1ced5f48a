#pragma once
// The update history's recorder: one of the update engine's listeners, it
// fills each attempt's receipt (service/receipt_columns.h) from its start
// to its end and records it: in the receipt queue when it has one (several
// ports, the station: a HistoryWriter takes it on to the history, off the
// ports' path), otherwise straight into the history file. A history that
// cannot be written is told once and never stops an update.

#include <cstdint>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "platform/system_services.h"
#include "platform/words.h"
#include "service/receipt_columns.h"
#include "service/receipt_queue.h"
#include "update/update_listener.h"

// How a run records its attempts, the same for one port, several and a
// station.
struct RecordSettings {
  bool recording = true;  // false: --no-history
  // Receipts go into the queue rather than into the history file; a
  // receipt the queue cannot take goes to the file as before. May be null.
  ReceiptQueue* queue = nullptr;
  // The USB adapter's serial number behind a COM port; may be empty.
  std::function<std::string(int port)> adapter_serial{};
  // A station's: the first attempt's start of a serial number seen before
  // in the shift, empty for a first (SerialsSeen::FirstAttempt); may be empty.
  std::function<std::string(const std::string& serial, const std::string& started)> repeat_of{};
  // Of the lines that tell a history or queue that cannot be written; the
  // history itself stays in English.
  std::int32_t language = platform::kEnglish;
};

class HistoryRecorder final : public UpdateListener {
 public:
  // errors: where a history that cannot be written is told; now: the wall
  // clock, for the history's date and time; reinstall: the run's
  // --reinstall, recorded with each attempt.
  HistoryRecorder(
      platform::Clock& clock, platform::SystemServices& system, std::ostream& errors,
      bool reinstall, std::function<std::time_t()> now = [] { return std::time(nullptr); });

  // --no-history: nothing is recorded.
  void SetRecording(bool recording) { recording_ = recording; }
  // Where and how the run's receipts go.
  void Configure(RecordSettings settings);

  // The attempt's receipt: from its start, the UUID, the port and the start
  // time; once it has ended, every column.
  const Receipt& LastReceipt() const { return receipt_; }
  // The attempt's time from its start to its end, as its receipt has it.
  double LastSeconds() const { return seconds_; }

  void Started(const AttemptStart& start) override;
  void Ended(const AttemptEnd& end) override;

 private:
  platform::Clock& clock_;
  platform::SystemServices& system_;
  std::ostream& errors_;
  bool reinstall_;
  std::function<std::time_t()> now_;
  std::function<std::string(int port)> adapter_serial_;
  void AppendToHistory();

  std::function<std::string(const std::string&, const std::string&)> repeat_of_;
  ReceiptQueue* queue_ = nullptr;
  Receipt receipt_;
  std::uint32_t started_tick_ = 0;
  double seconds_ = 0;
  bool history_warned_ = false;
  bool queue_warned_ = false;
  bool recording_ = true;
  std::int32_t language_ = platform::kEnglish;
};
