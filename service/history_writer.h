#pragma once
// Takes receipts from the queue (service/receipt_queue.h) into the update
// history, on a thread of its own: a history that another program holds
// locked, or that is slow or cannot be written, keeps receipts waiting in
// the queue and never stalls a port. A receipt leaves the queue only once
// its line is in the history; one that cannot go yet is tried again.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/system_services.h"
#include "platform/words.h"
#include "service/receipt_queue.h"

class HistoryWriter {
 public:
  // The queue's reader the history drains with.
  static constexpr const char* kReader = "history";

  // tell: where a history that cannot be written is said, once a change,
  // from the writer's thread, in language; retry_ms: how soon a failed
  // write is tried again.
  HistoryWriter(ReceiptQueue& queue, platform::SystemServices& system,
                std::function<void(const std::string&)> tell, std::uint32_t retry_ms = 500,
                std::int32_t language = platform::kEnglish);
  ~HistoryWriter();
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  // A receipt was queued: the writer takes it now rather than at its next try.
  void Wake();

  // Stops the thread after a last try and returns how many receipts are
  // still not in the history (they stay in the queue for the next run).
  std::size_t Finish();

 private:
  enum class Drained { All, Waiting };
  void Run();
  Drained DrainOnce();
  void Say(platform::AppendResult result);

  ReceiptQueue& queue_;
  platform::SystemServices& system_;
  std::function<void(const std::string&)> tell_;
  std::uint32_t retry_ms_;
  std::int32_t language_;
  std::string path_;  // the history's
  platform::AppendResult last_said_ = platform::AppendResult::Written;
  std::mutex lock_;  // for the two flags only, never across a file
  std::condition_variable woken_;
  bool wake_ = false;
  bool stop_ = false;
  std::thread thread_;
};
