// The client against a real server (the cluster scripts/pg_cluster.sh
// starts): the schema and its versions, batches stored once however often
// they are sent, text that is data and never SQL, the auditor's answers,
// and the failures each told plainly within our own deadline.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "receipts/receipt_audit.h"
#include "receipts/receipt_schema.h"
#include "receipts/receipt_upload.h"
#include "tests/receipts/cluster.h"

namespace {

using namespace std::chrono_literals;
using receipts::PqSession;
using receipts::ServerAnswer;
using receipts::ServerError;
using receipts::ServerReceipt;

using receipts_test::Api;

std::string Uuid(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

ServerReceipt Receipt(int n, std::string serial, std::string outcome, std::string started,
                      std::string station = "bench-1") {
  ServerReceipt r;
  r.uuid = Uuid(n);
  r.station_id = std::move(station);
  r.serial_number = std::move(serial);
  r.exit_status = outcome == "updated" ? "0" : "3";
  r.outcome = std::move(outcome);
  r.started = std::move(started);
  r.receipt = "receipt " + std::to_string(n);
  return r;
}

class ServerTest : public testing::Test {
 protected:
  // A database of the test's own, with the receipts' tables.
  std::string Database() {
    const std::string uri = receipts_test::FreshDatabase("t_" + receipts_test::TestName());
    EXPECT_FALSE(uri.empty());
    return uri;
  }
  ServerAnswer Open(const std::string& uri) { return session_.Open(uri, 5s); }
  ServerAnswer Run(const std::string& sql) { return session_.Run(sql, {}, 5s); }
  std::string One(const std::string& sql) {
    const ServerAnswer answer = Run(sql);
    EXPECT_TRUE(answer.ok()) << answer.message;
    return answer.ok() && !answer.rows.empty() ? answer.rows[0][0].value_or("NULL") : "";
  }

  PqSession session_{Api()};
};

TEST(SchemaTest, TheSqlFileInDocsIsTheProgramsSchema) {
  std::ifstream file(std::string(KST_SOURCE_DIR) + "/docs/receipts-schema.sql");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), receipts::SchemaSql());
}

TEST_F(ServerTest, InitCreatesTheTablesOnceAndThenFindsThemUpToDate) {
  ASSERT_TRUE(Open(Database()).ok());
  const ServerAnswer created = receipts::InitSchema(session_, 5s);
  ASSERT_TRUE(created.ok()) << created.message;
  EXPECT_EQ(created.message, "the receipts' tables went from version 0 to " +
                                 std::to_string(receipts::Migrations().back().version));
  const ServerAnswer again = receipts::InitSchema(session_, 5s);
  ASSERT_TRUE(again.ok()) << again.message;
  EXPECT_NE(again.message.find("up to date"), std::string::npos);
  EXPECT_EQ(One("SELECT count(*) FROM schema_version"),
            std::to_string(receipts::Migrations().size()));
}

TEST_F(ServerTest, ABatchSentTwiceIsStoredOnceAndItsTextStaysData) {
  ASSERT_TRUE(Open(Database()).ok());
  ASSERT_TRUE(receipts::InitSchema(session_, 5s).ok());
  std::vector<ServerReceipt> batch;
  for (int n = 1; n <= 50; ++n)
    batch.push_back(Receipt(n, "41234567" + std::to_string(n), "updated", "2026-12-12T13:05:09Z"));
  batch[0].operator_name = "O'Brien\"; DROP TABLE receipts; --";
  batch[1].serial_number = "bad\xff\xfe" + std::string(1, '\0') + "end";
  batch[2].started = "yesterday";  // not a time: stored empty, the receipt kept
  batch[3].uuid = "not-a-uuid";    // given one made from its text
  ASSERT_TRUE(receipts::InsertReceipts(session_, batch, 5s).ok());
  const ServerAnswer twice = receipts::InsertReceipts(session_, batch, 5s);
  ASSERT_TRUE(twice.ok()) << twice.message;
  EXPECT_EQ(One("SELECT count(*) FROM receipts"), "50");
  EXPECT_EQ(One("SELECT count(DISTINCT uuid) FROM receipts"), "50");
  EXPECT_EQ(One("SELECT operator FROM receipts WHERE uuid = '" + Uuid(1) + "'"),
            batch[0].operator_name);
  EXPECT_EQ(One("SELECT serial_number FROM receipts WHERE uuid = '" + Uuid(2) + "'"),
            "bad\uFFFD\uFFFD\uFFFDend");
  EXPECT_EQ(One("SELECT started IS NULL FROM receipts WHERE receipt = 'receipt 3'"), "t");
  EXPECT_EQ(One("SELECT uuid = md5('receipt 4')::uuid FROM receipts WHERE receipt = 'receipt 4'"),
            "t");
  EXPECT_EQ(One("SELECT count(*) FROM stations"), "1");
}

TEST_F(ServerTest, TheAuditorsQuestionsAnswerFromTheReceipts) {
  const std::string uri = Database();
  ASSERT_TRUE(Open(uri).ok());
  ASSERT_TRUE(receipts::InitSchema(session_, 5s).ok());
  // Unit 1 passes first time; unit 2 fails on bench-1 then passes on
  // bench-2; unit 3 is updated twice.
  ASSERT_TRUE(
      receipts::InsertReceipts(session_,
                               {Receipt(1, "1", "updated", "2026-12-01T08:00:00Z"),
                                Receipt(2, "2", "transmission-failure", "2026-12-01T08:01:00Z"),
                                Receipt(3, "2", "updated", "2026-12-02T09:00:00Z", "bench-2"),
                                Receipt(4, "3", "updated", "2026-12-02T09:05:00Z", "bench-2"),
                                Receipt(5, "3", "updated", "2026-12-02T09:30:00Z", "bench-2")},
                               5s)
          .ok());
  std::ostringstream out, errors;
  ASSERT_EQ(receipts::PrintAudit(session_, {}, out, errors, 5s), 0) << errors.str();
  EXPECT_EQ(out.str(),
            "Units per station and day\n"
            "station  day         units updated  attempts\n"
            "bench-1  2026-12-01  1              2\n"
            "bench-2  2026-12-02  2              3\n"
            "\n"
            "First-pass yield\n"
            "station  units  passed first  yield %\n"
            "bench-1  2      1             50.0\n"
            "bench-2  1      1             100.0\n"
            "\n"
            "Units updated more than once\n"
            "serial  updates  stations  first                 last\n"
            "3       2        bench-2   2026-12-02T09:05:00Z  2026-12-02T09:30:00Z\n");
  std::ostringstream unit;
  ASSERT_EQ(
      receipts::PrintAudit(session_, {.serial = "2", .since = "2026-12-02"}, unit, errors, 5s), 0);
  EXPECT_NE(unit.str().find("2       2026-12-02T09:00:00Z  bench-2"), std::string::npos)
      << unit.str();
  EXPECT_EQ(unit.str().find("transmission-failure"), std::string::npos) << unit.str();
}

// A port that accepts connections and never says a word.
class SilentServer {
 public:
  SilentServer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(socket_, 8);
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(socket_); }
  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

TEST_F(ServerTest, EachFailureIsToldInTime) {
  SilentServer silent;
  setenv("PGPASSWORD", "not-the-password", 1);
  struct Case {
    std::string uri;
    ServerError error;
    const char* words;
  };
  const std::vector<Case> cases{
      {"postgresql://kst90@127.0.0.1:1/receipts", ServerError::Connect, "refused"},
      {"postgresql://kst90@127.0.0.1:" + receipts_test::ClusterPort() + "/receipts",
       ServerError::Connect, "password authentication failed"},
      {"postgresql://kst90@127.0.0.1:" + std::to_string(silent.port()) + "/receipts",
       ServerError::TimedOut, "no answer from the server within 500 ms"},
      // TLS asked for, and this server offers none.
      {"postgresql://kst90@127.0.0.1:" + receipts_test::ClusterPort() +
           "/receipts?sslmode=verify-full",
       ServerError::Connect, "SSL"},
  };
  for (const Case& c : cases) {
    // The silent server's case is held to our deadline; the others answer
    // at once, given time enough on a loaded machine (a password's check
    // costs the server some CPU).
    const bool never_answers = c.error == ServerError::TimedOut;
    const auto start = std::chrono::steady_clock::now();
    const ServerAnswer answer = session_.Open(c.uri, never_answers ? 500ms : 10s);
    if (never_answers) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    }
    EXPECT_EQ(answer.error, c.error) << c.uri << ": " << answer.message;
    EXPECT_NE(answer.message.find(c.words), std::string::npos) << answer.message;
    EXPECT_FALSE(session_.IsOpen());
  }
  unsetenv("PGPASSWORD");

  // A database without the tables: the insert says so, and keeps nothing.
  ASSERT_TRUE(Open(receipts_test::SocketUri("bare")).ok());
  const ServerAnswer bare =
      receipts::InsertReceipts(session_, {Receipt(1, "1", "updated", "")}, 5s);
  EXPECT_EQ(bare.error, ServerError::NoSchema) << bare.message;
}

TEST(PasswordTest, AConnectionStringWithAPasswordIsFound) {
  struct Case {
    const char* uri;
    bool password;
  };
  for (const Case& c :
       {Case{"postgresql://kst90:secret@db.example/receipts", true},
        Case{"postgres://kst90@db.example/receipts?password=x", true},
        Case{"host=db user=kst90 PASSWORD=x", true},
        Case{"postgresql://kst90@db.example:5432/receipts?sslmode=verify-full", false},
        Case{"postgresql://db.example/rec:eipts", false}, Case{"host=db user=kst90", false}}) {
    EXPECT_EQ(receipts::HasPassword(c.uri), c.password) << c.uri;
  }
}

}  // namespace
