#include "service/receipt_queue.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "service/durable_file.h"

namespace {

constexpr std::uint32_t kChunk = 64 * 1024;
constexpr const char* kCursorEnd = ".cursor";

}  // namespace

ReceiptQueue::ReceiptQueue(std::string path, std::vector<std::string> readers)
    : path_(std::move(path)), readers_(std::move(readers)) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
}

std::string ReceiptQueue::CursorPath(const std::string& reader) const {
  return path_ + "." + reader + kCursorEnd;
}

std::uint64_t ReceiptQueue::Cursor(const std::string& reader) const {
  const auto text = durable::ReadAt(CursorPath(reader), 0, 32);
  std::uint64_t cursor = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), cursor);
  // Past the end only when the queue was emptied and the cursor not yet
  // put back (a crash between the two): it starts again.
  const auto size = durable::SizeOf(path_);
  return size && cursor > *size ? 0 : cursor;
}

bool ReceiptQueue::Append(const std::string& line) {
  // Shared: appends never wait for each other, only for the queue being emptied.
  const durable::FileLock lock(path_ + ".lock", durable::FileLock::Kind::Shared);
  return lock.Held() && durable::AppendSynced(path_, line + "\n");
}

std::vector<ReceiptQueue::Entry> ReceiptQueue::Pending(const std::string& reader,
                                                       std::size_t max) const {
  std::vector<Entry> entries;
  std::uint64_t at = Cursor(reader);
  std::string partial;
  while (entries.size() < max) {
    const auto chunk = durable::ReadAt(path_, at + partial.size(), kChunk);
    if (!chunk || chunk->empty()) break;
    partial += *chunk;
    std::size_t start = 0;
    for (std::size_t end = partial.find('\n'); end != std::string::npos && entries.size() < max;
         end = partial.find('\n', start)) {
      at += end + 1 - start;
      if (end > start) entries.push_back({at, partial.substr(start, end - start)});
      start = end + 1;
    }
    partial.erase(0, start);
  }
  // A line without its end is being written (or was torn): it waits.
  return entries;
}

std::size_t ReceiptQueue::PendingCount(const std::string& reader) const {
  std::size_t count = 0;
  std::uint64_t at = Cursor(reader);
  char last = '\n';
  while (const auto chunk = durable::ReadAt(path_, at, kChunk)) {
    if (chunk->empty()) break;
    for (const char c : *chunk) {
      if (c == '\n' && last != '\n') ++count;
      last = c;
    }
    at += chunk->size();
  }
  return count;
}

bool ReceiptQueue::MarkDone(const std::string& reader, std::uint64_t offset_after) {
  if (!durable::ReplaceSynced(CursorPath(reader), std::to_string(offset_after))) return false;
  EmptyWhenRead();
  return true;
}

std::vector<std::string> ReceiptQueue::AllReaders() const {
  std::vector<std::string> readers = readers_;
  const std::filesystem::path queue(path_);
  const std::string head = queue.filename().string() + ".";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(queue.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(head) || !name.ends_with(kCursorEnd)) continue;
    std::string reader =
        name.substr(head.size(), name.size() - head.size() - std::string(kCursorEnd).size());
    if (std::find(readers.begin(), readers.end(), reader) == readers.end())
      readers.push_back(reader);
  }
  return readers;
}

void ReceiptQueue::EmptyWhenRead() {
  // Tried, not waited for: another process emptying it, or appending, does
  // it as well later.
  const durable::FileLock lock(path_ + ".lock", durable::FileLock::Kind::ExclusiveIfFree);
  if (!lock.Held()) return;
  const auto size = durable::SizeOf(path_);
  if (!size || *size == 0) return;
  const std::vector<std::string> readers = AllReaders();
  for (const std::string& reader : readers) {
    if (Cursor(reader) < *size) return;
  }
  // The queue first, then the cursors: a crash between leaves cursors past
  // the end, which read as its start.
  if (!durable::Truncate(path_, 0)) return;
  for (const std::string& reader : readers) durable::ReplaceSynced(CursorPath(reader), "0");
}
