/*
 * Drives one libpq connection through its non-blocking calls and waits on its socket with
 * WaitForSocket until a deadline taken from each call's timeout. Open starts the connection and
 * calls connect_poll each time the socket is ready as the last poll asked. Run sends one statement
 * with its parameters, flushes it, then fetches every result: it keeps the rows of the last result
 * that has tuples and the first error. Each failure that goes through Fail closes the connection,
 * so a later Run reports "not connected" until Open is called again.
 */
#include "receipts/pq_session.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "receipts/socket_wait.h"

namespace receipts {
namespace {

using Clock = std::chrono::steady_clock;

// libpq's message on one line: its lines and indents each one space.
std::string Words(const char* text) {
  std::string words;
  for (const char* c = text == nullptr ? "" : text; *c != '\0'; ++c) {
    const bool blank = std::isspace(static_cast<unsigned char>(*c)) != 0;
    if (!blank) {
      words += *c;
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';
    }
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

}  // namespace

// Closes first, so IsOpen is false after any failure built here; the answer carries no rows.
ServerAnswer PqSession::Fail(ServerError error, std::string message) {
  Close();
  ServerAnswer answer;
  answer.error = error;
  answer.message = std::move(message);
  return answer;
}

void PqSession::Close() {
  if (conn_ != nullptr) api_.finish(conn_);
  conn_ = nullptr;
}

ServerAnswer PqSession::Open(const std::string& uri, std::chrono::milliseconds timeout) {
  // Opening a session that is already open drops the old connection first.
  Close();
  const auto deadline = Clock::now() + timeout;
  const char* const keywords[] = {"dbname", "application_name", nullptr};
  const char* const values[] = {uri.c_str(), "kst90", nullptr};
  // An expand_dbname of 1 lets the dbname value be a whole URI or key=value string, which libpq
  // expands into its parameters.
  conn_ = api_.connect_start_params(keywords, values, 1);
  if (conn_ == nullptr) return Fail(ServerError::Connect, "out of memory");
  // Starts by waiting until the socket can be written, as libpq requires before the first
  // connect_poll after a connection start.
  int polling = kPollingWriting;
  while (polling != kPollingOk) {
    if (polling == kPollingFailed) {
      return Fail(ServerError::Connect, Words(api_.error_message(conn_)));
    }
    // Every step shares one deadline, so timeout bounds the whole connection rather than each
    // poll.
    const SocketWait wait = WaitForSocket(api_.socket(conn_), polling == kPollingReading,
                                          polling == kPollingWriting, deadline);
    if (wait == SocketWait::TimedOut) {
      return Fail(ServerError::TimedOut,
                  "no answer from the server within " + std::to_string(timeout.count()) + " ms");
    }
    if (wait == SocketWait::Failed) return Fail(ServerError::Connect, "the socket failed");
    polling = api_.connect_poll(conn_);
  }
  // A poll that ends Ok is checked once more against the connection status. Non-blocking mode
  // makes the sends in Run return instead of waiting, which keeps Run's own deadlines in force.
  if (api_.status(conn_) != kConnectionOk || api_.set_nonblocking(conn_, 1) != 0) {
    return Fail(ServerError::Connect, Words(api_.error_message(conn_)));
  }
  return {};
}

ServerAnswer PqSession::Run(const std::string& sql,
                            const std::vector<std::optional<std::string>>& params,
                            std::chrono::milliseconds timeout) {
  if (conn_ == nullptr) return Fail(ServerError::Lost, "not connected");
  const auto deadline = Clock::now() + timeout;
  const auto timed_out = [&] {
    return Fail(ServerError::TimedOut,
                "no answer from the server within " + std::to_string(timeout.count()) + " ms");
  };
  std::vector<const char*> values;
  // A missing value becomes a null pointer, which libpq sends as SQL NULL. The pointers refer into
  // params, which outlives the call.
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  // Null types let the server infer each parameter's type; null formats and a result format of 0
  // mean text both ways.
  if (api_.send_query_params(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0) != 1) {
    return Fail(ServerError::Lost, Words(api_.error_message(conn_)));
  }
  // Send it all, reading whatever the server says meanwhile.
  for (int flushed = api_.flush(conn_); flushed != 0; flushed = api_.flush(conn_)) {
    if (flushed < 0) return Fail(ServerError::Lost, Words(api_.error_message(conn_)));
    const SocketWait wait = WaitForSocket(api_.socket(conn_), true, true, deadline);
    if (wait == SocketWait::TimedOut) return timed_out();
    if (wait == SocketWait::Failed || api_.consume_input(conn_) != 1) {
      return Fail(ServerError::Lost, Words(api_.error_message(conn_)));
    }
  }
  ServerAnswer answer;
  for (;;) {
    // is_busy stays nonzero while get_result would block; consume_input moves what arrived into
    // libpq's buffer.
    while (api_.is_busy(conn_) != 0) {
      const SocketWait wait = WaitForSocket(api_.socket(conn_), true, false, deadline);
      if (wait == SocketWait::TimedOut) return timed_out();
      if (wait == SocketWait::Failed || api_.consume_input(conn_) != 1) {
        return Fail(ServerError::Lost, Words(api_.error_message(conn_)));
      }
    }
    pg_result* result = api_.get_result(conn_);
    // A null result means the statement is finished; every result must be fetched before the
    // connection can take another statement.
    if (result == nullptr) break;
    const int status = api_.result_status(result);
    if (status == kTuplesOk) {
      // A later result with tuples replaces the rows of an earlier one.
      answer.rows.clear();
      const int rows = api_.ntuples(result);
      const int columns = api_.nfields(result);
      for (int row = 0; row < rows; ++row) {
        auto& line = answer.rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
          if (api_.get_is_null(result, row, column) != 0) {
            // An SQL NULL becomes an empty optional, which stays distinct from an empty string.
            line.emplace_back();
          } else {
            line.emplace_back(api_.get_value(result, row, column));
          }
        }
      }
    } else if (status != kCommandOk && answer.ok()) {
      answer.message = Words(api_.result_error_message(result));
      answer.sql_state = Words(api_.result_error_field(result, kDiagSqlState));
      // 42P01: an undefined table.
      answer.error = answer.sql_state == "42P01" ? ServerError::NoSchema
                     : answer.sql_state.empty()  ? ServerError::Lost
                                                 : ServerError::Rejected;
    }
    api_.clear(result);
  }
  // An error without an SQLSTATE closes the connection like any other loss; Rejected and NoSchema
  // leave it open for the next statement.
  if (answer.error == ServerError::Lost) {
    const std::string message = answer.message;
    return Fail(ServerError::Lost, message);
  }
  return answer;
}

// The search for "password=" ignores case, so it catches the key=value form in any case as well as
// a query parameter of that name in a URI.
bool HasPassword(const std::string& uri) {
  std::string lower(uri);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("password=") != std::string::npos) return true;
  for (const char* scheme : {"postgresql://", "postgres://"}) {
    if (lower.rfind(scheme, 0) != 0) continue;
    const std::string rest = uri.substr(std::strlen(scheme));
    const std::string authority = rest.substr(0, rest.find_first_of("/?"));
    const auto at = authority.rfind('@');
    return at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos;
  }
  return false;
}

}  // namespace receipts
