#include "app/receipts_entry.h"

#include <chrono>
#include <cstdlib>

#include "receipts/pq_session.h"
#include "receipts/receipt_audit.h"
#include "receipts/receipt_schema.h"
#include "update/exit_status.h"

namespace {

using namespace std::chrono_literals;

// A person waits on these: long enough for a distant server, not for ever.
constexpr auto kConnectTimeout = 15s;
constexpr auto kStatementTimeout = 60s;

// The session open on `uri`, or nothing with the reason told.
bool Open(receipts::PqSession& session, const std::string& uri, std::ostream& errors) {
  const receipts::ServerAnswer opened = session.Open(uri, kConnectTimeout);
  if (!opened.ok()) errors << "Cannot reach the receipts' server: " << opened.message << "\n";
  return opened.ok();
}

}  // namespace

int RunReceiptsInit(const std::string& uri, std::ostream& out, std::ostream& errors) {
  std::string error;
  const receipts::PqApi* api = receipts::LoadPqApi(error);
  if (api == nullptr) {
    errors << error << "\n";
    return kExitStartUpError;
  }
  receipts::PqSession session(*api);
  if (!Open(session, uri, errors)) return kExitStartUpError;
  const receipts::ServerAnswer answer = receipts::InitSchema(session, kStatementTimeout);
  if (!answer.ok()) {
    errors << "The receipts' tables could not be made: " << answer.message << "\n";
    return kExitStartUpError;
  }
  out << answer.message << "\n";
  return kExitShown;
}

int RunReceiptsAudit(const CommandLine& command_line, std::ostream& out, std::ostream& errors) {
  std::string error;
  const receipts::PqApi* api = receipts::LoadPqApi(error);
  if (api == nullptr) {
    errors << error << "\n";
    return kExitStartUpError;
  }
  receipts::PqSession session(*api);
  if (!Open(session, command_line.receipts_from, errors)) return kExitStartUpError;
  return receipts::PrintAudit(session, {.serial = command_line.serial, .since = command_line.since},
                              out, errors, kStatementTimeout);
}

std::string ReceiptsTarget(const CommandLine& command_line) {
  if (!command_line.receipts_to.empty()) return command_line.receipts_to;
  const char* value = std::getenv("KST90_RECEIPTS_TO");
  return value == nullptr ? "" : value;
}
