#pragma once
// The sender: a thread of its own that empties the receipt queue's
// "server" reader into the receipts' server, a batch at a time, each in one
// transaction. A batch is marked sent only once the server has committed
// it; until then it stays in the queue on disk, so a server that is down,
// slow or silent, or a station killed mid-send, loses nothing, and a batch
// sent again is stored once (by its UUIDs). While sending fails it tries
// again, waiting longer each time up to a few seconds. The ports never wait
// for it: they only append to the queue.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/words.h"
#include "receipts/pq_session.h"
#include "receipts/receipt_upload.h"
#include "service/receipt_queue.h"

namespace receipts {

// The queue's reader the sender drains.
inline constexpr const char* kServerReader = "server";

struct SenderSettings {
  std::string uri;
  std::string station_id;     // the station the receipts are stored under
  std::string operator_name;  // who ran it (--operator); may be empty
  std::int32_t language =
      platform::kEnglish;  // of the lines told; the server's reasons as they come
  std::size_t batch = 500;
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds statement_timeout{15000};
  std::chrono::milliseconds first_retry{250};
  std::chrono::milliseconds longest_retry{8000};
};

// The columns the server stores, from one line of the queue; a line that is
// not a receipt is kept whole in `receipt`, with no other field.
ServerReceipt ServerReceiptOf(const std::string& line, const std::string& station_id,
                              const std::string& operator_name = {});

class ReceiptSender {
 public:
  // tell: a line for the operator when sending stops working and when it
  // works again (once each way); called on the sender's thread.
  ReceiptSender(ReceiptQueue& queue, const PqApi& api, SenderSettings settings,
                std::function<void(const std::string&)> tell);
  ~ReceiptSender();
  ReceiptSender(const ReceiptSender&) = delete;
  ReceiptSender& operator=(const ReceiptSender&) = delete;

  void Start();
  // A receipt was appended: send it without waiting for the next look.
  void Wake();
  // Sends what waits for at most `grace`, then ends the thread. Returns how
  // many receipts still wait (they go with the next run).
  std::size_t Finish(std::chrono::milliseconds grace);
  // Receipts in the queue the server has not committed.
  std::size_t Waiting() const { return queue_.PendingCount(kServerReader); }
  // Receipts the server has committed in this run.
  std::size_t Sent() const;

 private:
  void Run();
  // Sends one batch; false when sending failed.
  bool SendBatch(const std::vector<ReceiptQueue::Entry>& entries);
  void Failed(ServerError error, const std::string& message);
  // Waits until `pause` has passed, or the end has come, or (when
  // `wakeable`) a receipt was appended; false at the end.
  bool Pause(std::chrono::milliseconds pause, bool wakeable);
  // A time limit, shortened to what is left of Finish's grace.
  std::chrono::milliseconds Limit(std::chrono::milliseconds limit) const;

  ReceiptQueue& queue_;
  PqSession session_;
  const SenderSettings settings_;
  const std::function<void(const std::string&)> tell_;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
  bool finishing_ = false;
  std::chrono::steady_clock::time_point finish_by_{};
  std::size_t sent_ = 0;
  // The thread's own: a failure was told and no batch has gone since.
  bool failing_ = false;
};

}  // namespace receipts
