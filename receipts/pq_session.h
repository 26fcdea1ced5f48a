#pragma once
// One connection to the receipts' server, through libpq's non-blocking
// calls with deadlines of our own: connecting and each statement either end
// in time or end with ServerError::TimedOut and the connection closed.
// Statements carry their values as parameters, never in the SQL text.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "receipts/pq_api.h"

namespace receipts {

enum class ServerError {
  None,
  Connect,   // the server cannot be reached, or refused us (address, password, database)
  TimedOut,  // no answer before our deadline
  NoSchema,  // the receipts' tables are not there
  Rejected,  // the server refused the statement
  Lost,      // the connection broke during the statement
};

struct ServerAnswer {
  ServerError error = ServerError::None;
  std::string message;    // libpq's or the server's words, or ours for a time-out
  std::string sql_state;  // the server's SQLSTATE, when it gave one
  std::vector<std::vector<std::optional<std::string>>> rows;
  bool ok() const { return error == ServerError::None; }
};

class PqSession {
 public:
  explicit PqSession(const PqApi& api) : api_(api) {}
  ~PqSession() { Close(); }
  PqSession(const PqSession&) = delete;
  PqSession& operator=(const PqSession&) = delete;

  // uri: a PostgreSQL URI or key=value string; libpq's password file and
  // environment (PGPASSWORD, PGSSLMODE...) apply as they always do.
  ServerAnswer Open(const std::string& uri, std::chrono::milliseconds timeout);
  bool IsOpen() const { return conn_ != nullptr; }
  void Close();

  // One statement; the rows of its last result. A failure other than the
  // server's refusal closes the connection.
  ServerAnswer Run(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                   std::chrono::milliseconds timeout);

 private:
  ServerAnswer Fail(ServerError error, std::string message);

  const PqApi& api_;
  pg_conn* conn_ = nullptr;
};

// Whether a connection string carries a password (user:password@ in a
// URI, or password=): those are refused, the password belongs in libpq's
// password file or its environment.
bool HasPassword(const std::string& uri);

}  // namespace receipts
