// The receipt's one line and the durable queue that carries it to its
// readers: nothing a reader has not committed goes, nothing torn is read,
// and ports appending at once never mix their lines.
#include "service/receipt_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "service/history_writer.h"
#include "service/receipt_columns.h"
#include "service/update_history.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder, named from the thread's hash and the test's name, so
// tests that run at once never share a queue file.
class ReceiptQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("kst_queue_" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run left behind if it stopped before TearDown.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The kst90 folder does not exist after SetUp, so the queue has to create it on its first
  // append.
  std::string Path() const { return (dir_ / "kst90" / "receipts.queue").string(); }

  // Keeps only the text of each entry and drops its offsets, for direct comparison.
  static std::vector<std::string> Lines(const std::vector<ReceiptQueue::Entry>& entries) {
    std::vector<std::string> lines;
    for (const auto& entry : entries) lines.push_back(entry.line);
    return lines;
  }

  fs::path dir_;
};

TEST(ReceiptLineTest, EveryColumnComesBackAsWritten) {
  Receipt receipt;
  // Every column holds its own key's name, so two columns swapped by writing or parsing would no
  // longer compare equal.
  for (const ReceiptColumnName& name : kReceiptColumns) receipt[name.column] = name.key;
  // Quotes, a comma and a trailing backslash all have to be escaped for the line to come back
  // whole.
  receipt[ReceiptColumn::Outcome] = "transmission failure: \"x\", row 12\\";
  // A newline, a tab and a control byte must be escaped too; the next check confirms that no raw
  // newline is left to split the line.
  receipt[ReceiptColumn::PortAdvice] = "line one\nline two\t\x01";
  receipt[ReceiptColumn::Uuid] = NewUuid();
  const std::string line = ReceiptLine(receipt);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_TRUE(line.starts_with("{\"receipt\":" + std::to_string(kReceiptSchema) + ","));
  EXPECT_EQ(ParseReceiptLine(line), receipt);
  // A line torn by a full disk, run into by the next: the next is read whole.
  EXPECT_EQ(ParseReceiptLine(line.substr(0, 40) + line), receipt);
  // Rejected: a line missing its last character, a uuid given as a number, an empty string, and a
  // torn 40-character start.
  for (const std::string& bad :
       {line.substr(0, line.size() - 1), std::string("{\"receipt\":1,\"uuid\":3}"), std::string(),
        line.substr(0, 40)})
    EXPECT_FALSE(ParseReceiptLine(bad)) << bad;
  // A column of a later schema is left out; one this line lacks is empty.
  const auto later = ParseReceiptLine("{\"receipt\":9,\"uuid\":\"u\",\"stamp2\":\"x\"}");
  // ASSERT rather than EXPECT, because the lines below dereference the result.
  ASSERT_TRUE(later);
  EXPECT_EQ((*later)[ReceiptColumn::Uuid], "u");
  EXPECT_EQ((*later)[ReceiptColumn::Port], "");
}

TEST(ReceiptLineTest, UuidsAreRandomVersionFour) {
  // The version digit must be 4 and the variant digit one of 8, 9, a or b; the 1000 values must
  // also all differ.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string uuid = NewUuid();
    EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 1000U);
}

TEST_F(ReceiptQueueTest, EachReaderDrainsAtItsOwnPaceAndTheQueueEmptiesWhenAllHaveRead) {
  ReceiptQueue queue(Path(), {"history", "server"});
  for (const char* line : {"one", "two", "three"}) ASSERT_TRUE(queue.Append(line));
  const auto history = queue.Pending("history", 2);
  ASSERT_EQ(Lines(history), (std::vector<std::string>{"one", "two"}));
  // A reader commits by passing the offset_after of the last entry it consumed; here that moves
  // the history cursor past "two".
  ASSERT_TRUE(queue.MarkDone("history", history.back().offset_after));
  EXPECT_EQ(Lines(queue.Pending("history", 10)), std::vector<std::string>{"three"});
  EXPECT_EQ(queue.PendingCount("history"), 1U);
  EXPECT_EQ(queue.PendingCount("server"), 3U);

  // A reader of another run, whose cursor is beside the queue, keeps what it has not read.
  {
    ReceiptQueue other(Path(), {"audit"});
    // "audit" is not in this queue's reader list, yet the cursor it leaves beside the file is
    // honoured by the first queue, which then counts three lines pending for it.
    ASSERT_TRUE(other.MarkDone("audit", 0));
  }
  ASSERT_TRUE(queue.MarkDone("history", queue.Pending("history", 10).back().offset_after));
  ASSERT_TRUE(queue.MarkDone("server", queue.Pending("server", 10).back().offset_after));
  // The file keeps its lines while any cursor, even another run's, is still behind the end.
  EXPECT_GT(fs::file_size(Path()), 0U);
  EXPECT_EQ(queue.PendingCount("audit"), 3U);

  ASSERT_TRUE(queue.MarkDone("audit", queue.Pending("audit", 10).back().offset_after));
  // Once every cursor has reached the end, the file is cut to zero bytes.
  EXPECT_EQ(fs::file_size(Path()), 0U);
  // After emptying, every reader starts at the new lines.
  ASSERT_TRUE(queue.Append("four"));
  // The cursors go back to the start along with the file, so "four", now at offset 0, is pending
  // for each reader.
  for (const char* reader : {"history", "server", "audit"})
    EXPECT_EQ(Lines(queue.Pending(reader, 10)), std::vector<std::string>{"four"}) << reader;
}

TEST_F(ReceiptQueueTest, ALineWithoutItsEndWaitsAndACursorPastTheEndStartsAgain) {
  ReceiptQueue queue(Path(), {"history"});
  ASSERT_TRUE(queue.Append("whole"));
  // A write with no newline stands in for a writer caught mid-line: Pending and PendingCount both
  // ignore it until its end arrives.
  std::ofstream(Path(), std::ios::app) << "being writ";
  EXPECT_EQ(Lines(queue.Pending("history", 10)), std::vector<std::string>{"whole"});
  EXPECT_EQ(queue.PendingCount("history"), 1U);
  // Emptied, then killed before the cursors were put back.
  std::ofstream(Path() + ".history.cursor") << 4096;
  EXPECT_EQ(Lines(queue.Pending("history", 10)), std::vector<std::string>{"whole"});
}

// Eight threads each write 50 lines of over 300 bytes. Exactly 400 distinct lines, with each
// thread's last one present, shows that no append was split or merged with another.
TEST_F(ReceiptQueueTest, PortsAppendingAtOnceNeverMixTheirLines) {
  ReceiptQueue queue(Path(), {"history"});
  constexpr int kThreads = 8;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&queue, t] {
      for (int i = 0; i < kEach; ++i)
        EXPECT_TRUE(queue.Append("port " + std::to_string(t) + " unit " + std::to_string(i) +
                                 std::string(300, 'x')));
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> lines;
  for (const auto& line : Lines(queue.Pending("history", 10000))) lines.insert(line);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
  for (int t = 0; t < kThreads; ++t)
    EXPECT_TRUE(lines.contains("port " + std::to_string(t) + " unit 49" + std::string(300, 'x')));
}

TEST_F(ReceiptQueueTest, AQueueThatCannotBeWrittenSaysSo) {
  // A folder sitting at the file's path makes Append fail, and it reports that as false.
  fs::create_directories(Path());  // a folder where the file should be
  ReceiptQueue queue(Path(), {"history"});
  EXPECT_FALSE(queue.Append("lost?"));
}

// A history another program may hold locked, written from the writer's thread.
class LockableHistory final : public platform::SystemServices {
 public:
  // Set by the test thread and read on the writer's thread, so it is atomic and checked outside
  // the mutex.
  std::atomic<bool> locked{false};

  std::string Text() {
    const std::lock_guard<std::mutex> guard(lock_);
    return text_;
  }
  std::size_t Lines() {
    const std::string text = Text();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  std::uint32_t GetWindowsDirectoryA(char*, std::uint32_t) override { return 0; }
  bool FileExists(const std::string&) override { return false; }
  std::unique_ptr<platform::ReadStream> OpenRead(const std::string& path) override {
    throw platform::FileOpenError(path);
  }
  void OpenUrl(const std::string&) override {}
  std::string UserDataDirectory() override { return "/data"; }
  platform::AppendResult AppendToFile(const std::string&, const std::string& text,
                                      const std::string& head) override {
    // A locked history takes nothing and returns before the lock is taken, so the text is
    // unchanged.
    if (locked) return platform::AppendResult::Locked;
    const std::lock_guard<std::mutex> guard(lock_);
    // The head goes in only while the text is empty, so it appears once however many appends
    // follow.
    text_ += (text_.empty() ? head : "") + text;
    return platform::AppendResult::Written;
  }

 private:
  std::mutex lock_;
  std::string text_;
};

// Polls up to 400 times, 5 ms apart (about 2 s), then gives the last check's answer, so a slow
// writer fails the test without hanging it.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

std::string ReceiptOf(const std::string& uuid) {
  Receipt receipt;
  // Only the port and the uuid are set; the checks below look for the uuid between commas in the
  // history's text.
  receipt[ReceiptColumn::Port] = "COM3";
  receipt[ReceiptColumn::Uuid] = uuid;
  return ReceiptLine(receipt);
}

// Receipts wait in the queue while the history is locked, go in once it is
// free, and those still waiting at the end are counted and go with the next run.
TEST_F(ReceiptQueueTest, ALockedHistoryKeepsReceiptsWaitingAndLosesNone) {
  ReceiptQueue queue(Path(), {HistoryWriter::kReader});
  LockableHistory history;
  history.locked = true;
  std::mutex said_lock;
  std::vector<std::string> said;
  const auto tell = [&](const std::string& line) {
    const std::lock_guard<std::mutex> guard(said_lock);
    said.push_back(line);
  };
  {
    HistoryWriter writer(queue, history, tell, 10);
    for (const char* uuid : {"u1", "u2", "u3"}) {
      ASSERT_TRUE(queue.Append(ReceiptOf(uuid)));
      writer.Wake();
    }
    EXPECT_TRUE(Eventually([&] {
      const std::lock_guard<std::mutex> guard(said_lock);
      return !said.empty();
    }));
    // While the history is locked, nothing has reached it, even though a message has already been
    // told.
    EXPECT_EQ(history.Lines(), 0U);
    history.locked = false;
    // Four lines: the head and the three receipts.
    EXPECT_TRUE(Eventually([&] { return history.Lines() == 4; })) << history.Text();
    // Marked done once written.
    EXPECT_TRUE(Eventually([&] { return queue.PendingCount(HistoryWriter::kReader) == 0; }));
    // Locking again leaves u4 waiting, so Finish reports one receipt not written.
    history.locked = true;
    ASSERT_TRUE(queue.Append(ReceiptOf("u4")));
    writer.Wake();
    EXPECT_EQ(writer.Finish(), 1U);
  }
  {
    const std::lock_guard<std::mutex> guard(said_lock);
    // Told as it changed: locked, written again; not once a receipt.
    ASSERT_EQ(said.size(), 3U);
    EXPECT_NE(said[0].find("locked"), std::string::npos);
    EXPECT_NE(said[1].find("written again"), std::string::npos);
  }
  history.locked = false;
  // A new writer on the same queue file picks up u4 where the last run stopped, and then has
  // nothing left waiting.
  HistoryWriter next_run(queue, history, tell, 10);
  EXPECT_EQ(next_run.Finish(), 0U);
  const std::string text = history.Text();
  EXPECT_TRUE(text.starts_with(HistoryHead()));
  // Five lines: the head once and each of the four receipts once, none lost and none doubled.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
  for (const char* uuid : {",u1,", ",u2,", ",u3,", ",u4,"})
    EXPECT_NE(text.find(uuid), std::string::npos) << text;
}

}  // namespace
