#pragma once
// The durable queue of receipts: an append-only file of one receipt a line
// (service/receipt_columns.h), each line on the disk before Append returns,
// so that a unit counts as recorded only once it cannot be lost. Readers
// ("history", "server", ...) each drain it at their own pace: a reader's
// cursor, the byte offset of its first unread line, is a small file beside
// the queue (<queue>.<reader>.cursor), replaced whole once the reader's
// sink has committed what it read. When every reader is past the end the
// queue is emptied. A reader whose cursor file is there counts, whether
// this run drains it or not, so that nothing it has not read goes.
//
// Ports' threads append at once; each reader is drained by one thread.
// Processes may share a queue: an append waits only while another empties it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ReceiptQueue {
 public:
  struct Entry {
    std::uint64_t offset_after = 0;  // for MarkDone once the line is committed
    std::string line;
  };

  // path: the queue's file, its folder made when missing; readers: the ones
  // this run drains.
  ReceiptQueue(std::string path, std::vector<std::string> readers);

  const std::string& Path() const { return path_; }

  // The line (no line end) appended and on the disk; false when it could
  // not be written, and then it is not in the queue.
  bool Append(const std::string& line);

  // Up to max lines the reader has not marked done, oldest first.
  std::vector<Entry> Pending(const std::string& reader, std::size_t max) const;

  // Everything up to offset_after is in the reader's sink; false when its
  // cursor could not be written (the lines come again).
  bool MarkDone(const std::string& reader, std::uint64_t offset_after);

  // Lines the reader has not marked done.
  std::size_t PendingCount(const std::string& reader) const;

 private:
  std::string CursorPath(const std::string& reader) const;
  std::uint64_t Cursor(const std::string& reader) const;
  // Every reader's, with the cursor files beside the queue.
  std::vector<std::string> AllReaders() const;
  void EmptyWhenRead();

  std::string path_;
  std::vector<std::string> readers_;
};
