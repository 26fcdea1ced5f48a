// The sender against a real server while a station appends: the server
// stopped and started again, the sender killed while its batch waits on the
// server (which then commits it, so the batch comes twice), and a server
// that accepts and never answers. After each, the server holds every
// receipt once and nothing waits in the outbox.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "receipts/receipt_schema.h"
#include "receipts/receipt_sender.h"
#include "service/receipt_columns.h"
#include "tests/receipts/cluster.h"

namespace {

using namespace std::chrono_literals;
using receipts::PqSession;
using receipts::ReceiptSender;
using receipts::SenderSettings;

using receipts_test::Api;

std::string Line(int unit) {
  Receipt receipt;
  receipt[ReceiptColumn::Uuid] = NewUuid();
  receipt[ReceiptColumn::SerialNumber] = std::to_string(4100000000 + unit);
  receipt[ReceiptColumn::Port] = "COM" + std::to_string(1 + unit % 8);
  receipt[ReceiptColumn::Outcome] = "updated";
  receipt[ReceiptColumn::Status] = "0";
  receipt[ReceiptColumn::Started] = "2026-12-12T13:05:09Z";
  return ReceiptLine(receipt);
}

class SenderTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string lower = receipts_test::TestName();
    uri_ = receipts_test::FreshDatabase("s_" + lower);
    ASSERT_FALSE(uri_.empty());
    ASSERT_TRUE(session_.Open(uri_, 5s).ok());
    ASSERT_TRUE(receipts::InitSchema(session_, 5s).ok());
    folder_ = std::filesystem::temp_directory_path() / ("kst90-outbox-" + lower);
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override {
    umount2(folder_.c_str(), MNT_DETACH);  // the full disk's, where it was mounted
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  SenderSettings Settings(std::string uri) const {
    return {.uri = std::move(uri),
            .station_id = "bench-1",
            .operator_name = {},
            .batch = 100,
            .connect_timeout = 1s,
            .statement_timeout = 2s,
            .first_retry = 20ms,
            .longest_retry = 200ms};
  }
  std::string QueuePath() const { return (folder_ / "receipts.queue").string(); }
  std::string Count(const char* sql) {
    if (!session_.IsOpen()) {
      EXPECT_TRUE(session_.Open(uri_, 5s).ok());
    }
    const auto answer = session_.Run(sql, {}, 5s);
    EXPECT_TRUE(answer.ok()) << answer.message;
    return answer.ok() ? answer.rows.at(0).at(0).value_or("") : "";
  }
  // Every receipt on the server once, and none left to send.
  void ExpectAllStoredOnce(int units) {
    EXPECT_EQ(Count("SELECT count(*) FROM receipts"), std::to_string(units));
    EXPECT_EQ(Count("SELECT count(DISTINCT uuid) FROM receipts"), std::to_string(units));
    EXPECT_EQ(ReceiptQueue(QueuePath(), {"server"}).PendingCount("server"), 0U);
  }

  std::string uri_;
  std::filesystem::path folder_;
  PqSession session_{Api()};
  std::mutex told_mutex_;
  std::vector<std::string> told_;
  std::function<void(const std::string&)> tell_ = [this](const std::string& line) {
    const std::lock_guard lock(told_mutex_);
    told_.push_back(line);
  };
};

TEST_F(SenderTest, TheServerStoppedMidShiftGetsEveryReceiptWhenBack) {
  ReceiptQueue queue(QueuePath(), {"server"});
  ReceiptSender sender(queue, Api(), Settings(uri_), tell_);
  sender.Start();
  constexpr int kUnits = 300;
  for (int unit = 0; unit < kUnits; ++unit) {
    if (unit == 100 || unit == 200) {
      ASSERT_EQ(receipts_test::Cluster(unit == 100 ? "stop" : "restart"), 0);
    }
    ASSERT_TRUE(queue.Append(Line(unit)));
    sender.Wake();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(sender.Finish(20s), 0U);
  session_.Close();
  ExpectAllStoredOnce(kUnits);
  ASSERT_EQ(told_.size(), 2U);
  EXPECT_NE(told_[0].find(" when it answers"), std::string::npos) << told_[0];
  EXPECT_EQ(told_[1], "Receipts' server: reached again; the receipts that waited are going");
}

TEST_F(SenderTest, ASenderKilledMidBatchLeavesItToBeSentAgainAndStoredOnce) {
  constexpr int kUnits = 250;
  {
    ReceiptQueue queue(QueuePath(), {"server"});
    for (int unit = 0; unit < kUnits; ++unit) ASSERT_TRUE(queue.Append(Line(unit)));
  }
  // The table locked, the first batch waits on the server; the sender is
  // killed then, and the server commits the batch once the lock goes.
  ASSERT_TRUE(session_.Run("BEGIN", {}, 5s).ok());
  ASSERT_TRUE(session_.Run("LOCK TABLE receipts IN EXCLUSIVE MODE", {}, 5s).ok());
  const pid_t child = fork();
  if (child == 0) {
    ReceiptQueue queue(QueuePath(), {"server"});
    ReceiptSender sender(queue, Api(), Settings(uri_), [](const std::string&) {});
    sender.Start();
    std::this_thread::sleep_for(60s);
    _exit(0);
  }
  const auto waiting = [&] {
    PqSession watcher(Api());
    if (!watcher.Open(uri_, 5s).ok()) return false;
    const auto answer =
        watcher.Run("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'", {}, 5s);
    return answer.ok() && answer.rows.at(0).at(0) == "1";
  };
  for (int i = 0; i < 100 && !waiting(); ++i) std::this_thread::sleep_for(50ms);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(session_.Run("COMMIT", {}, 5s).ok());
  for (int i = 0; i < 100 && Count("SELECT count(*) FROM receipts") != "100"; ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(Count("SELECT count(*) FROM receipts"), "100");
  ReceiptQueue queue(QueuePath(), {"server"});
  EXPECT_EQ(queue.PendingCount("server"), static_cast<std::size_t>(kUnits));

  ReceiptSender again(queue, Api(), Settings(uri_), tell_);
  again.Start();
  EXPECT_EQ(again.Finish(10s), 0U);
  ExpectAllStoredOnce(kUnits);
  EXPECT_EQ(again.Sent(), static_cast<std::size_t>(kUnits));
  EXPECT_TRUE(told_.empty());
}

TEST_F(SenderTest, AServerThatNeverAnswersHoldsUpOnlyTheSender) {
  // Accepts connections and never says a word.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(listen(silent, 8), 0);
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string nowhere =
      "postgresql://kst90@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/receipts";

  constexpr int kUnits = 50;
  // The sender waits on the silent server for the whole loop; an append
  // held up by it would take up to the connection's limit. The bound is half
  // that limit, as the appends' own fsyncs take a few hundred milliseconds on
  // a busy disk.
  constexpr auto kConnectLimit = 3s;
  {
    ReceiptQueue queue(QueuePath(), {"server"});
    auto settings = Settings(nowhere);
    settings.connect_timeout = kConnectLimit;
    ReceiptSender sender(queue, Api(), settings, tell_);
    sender.Start();
    auto slowest = 0ms;
    for (int unit = 0; unit < kUnits; ++unit) {
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(queue.Append(Line(unit)));
      sender.Wake();
      slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start));
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_LT(slowest, kConnectLimit / 2);
    const auto start = std::chrono::steady_clock::now();
    // The end waits for the call in progress at most, then leaves the rest.
    EXPECT_EQ(sender.Finish(300ms), static_cast<std::size_t>(kUnits));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kConnectLimit + 1s);
  }
  close(silent);
  ASSERT_EQ(told_.size(), 1U);
  EXPECT_NE(told_[0].find("no answer from the server within 3000 ms"), std::string::npos)
      << told_[0];

  // They go with the next run.
  ReceiptQueue queue(QueuePath(), {"server"});
  ReceiptSender next(queue, Api(), Settings(uri_), tell_);
  next.Start();
  EXPECT_EQ(next.Finish(10s), 0U);
  ExpectAllStoredOnce(kUnits);
}

TEST_F(SenderTest, AFullDiskUnderTheOutboxLosesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs under the outbox needs root";
  std::filesystem::create_directories(folder_);
  ASSERT_EQ(mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k"), 0);
  // Filled to the last byte: the appends that fail are not units recorded.
  {
    std::ofstream filler(folder_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 60 && filler; ++i) filler << block;
  }
  int appended = 0;
  {
    ReceiptQueue queue(QueuePath(), {"server"});
    ReceiptSender sender(queue, Api(), Settings(uri_), tell_);
    sender.Start();
    for (int unit = 0; unit < 1000; ++unit) {
      if (queue.Append(Line(unit))) ++appended;
      sender.Wake();
    }
    // Everything appended reaches the server, but the full disk keeps the
    // outbox's place from being written, so it is told and kept.
    EXPECT_EQ(sender.Finish(3s), static_cast<std::size_t>(appended));
  }
  EXPECT_GT(appended, 0);
  EXPECT_LT(appended, 1000);
  ASSERT_FALSE(told_.empty());
  EXPECT_NE(told_[0].find("the outbox's place cannot be written"), std::string::npos) << told_[0];
  std::filesystem::remove(folder_ / "filler");
  {
    ReceiptQueue queue(QueuePath(), {"server"});
    ReceiptSender sender(queue, Api(), Settings(uri_), tell_);
    sender.Start();
    EXPECT_EQ(sender.Finish(10s), 0U);
  }
  ExpectAllStoredOnce(appended);
}

}  // namespace
