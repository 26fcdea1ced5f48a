/*
 * Connects the command line to the receipts' server: it opens a session through a libpq loaded at
 * run time to make the tables or answer the auditor, picks where a run's receipts go, and starts
 * and ends the sender that drains the local queue to that server. RunReceiptsInit and
 * RunReceiptsAudit each open their own session through Open and return the start-up error status
 * when it fails. A run calls StartSender before its updates and FinishSender after them. `errors`
 * must outlive the sender, whose own thread writes to it.
 */
#include "app/receipts_entry.h"

#include <chrono>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/words.h"
#include "receipts/pq_session.h"
#include "receipts/receipt_audit.h"
#include "receipts/receipt_schema.h"
#include "update/exit_status.h"

namespace {

using namespace std::chrono_literals;

// A person waits on these: long enough for a distant server, not for ever.
constexpr auto kConnectTimeout = 15s;
constexpr auto kStatementTimeout = 60s;
// How long a run's end waits for the last receipts to reach the server.
constexpr auto kFinishGrace = 10s;

// The computer's name: the station the receipts are stored under.
std::string StationName() {
#ifdef _WIN32
  // The buffer holds the longest name the system gives plus its NUL; size goes in as the buffer's
  // length and comes back as the name's length without the NUL.
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (GetComputerNameW(name, &size) == 0) return {};
  std::string text;
  // Each UTF-16 unit at or above 0x80 becomes '?', so a name with one accented letter keeps its
  // length but loses that letter.
  for (DWORD i = 0; i < size; ++i) text += name[i] < 0x80 ? static_cast<char>(name[i]) : '?';
  return text;
#else
  // Zeroed, with one byte held back from gethostname, so the name stays NUL-terminated even when
  // it is cut short; a failure gives an empty name.
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? name : "";
#endif
}

// The session open on `uri`, or nothing with the reason told.
std::unique_ptr<receipts::PqSession> Open(const std::string& uri, std::ostream& errors) {
  std::string error;
  // Null when libpq cannot be loaded, with the reason left in `error`.
  const receipts::PqApi* api = receipts::LoadPqApi(error);
  if (api == nullptr) {
    errors << error << "\n";
    return nullptr;
  }
  auto session = std::make_unique<receipts::PqSession>(*api);
  // Waits at most kConnectTimeout for the server before giving up with its message.
  const receipts::ServerAnswer opened = session->Open(uri, kConnectTimeout);
  if (!opened.ok()) {
    errors << "Cannot reach the receipts' server: " << opened.message << "\n";
    return nullptr;
  }
  return session;
}

}  // namespace

int RunReceiptsInit(const std::string& uri, std::ostream& out, std::ostream& errors) {
  const auto session = Open(uri, errors);
  // The reason was already written by Open.
  if (!session) return kExitStartUpError;
  const receipts::ServerAnswer answer = receipts::InitSchema(*session, kStatementTimeout);
  if (!answer.ok()) {
    errors << "The receipts' tables could not be made: " << answer.message << "\n";
    return kExitStartUpError;
  }
  // The server's own message on success, then kExitShown.
  out << answer.message << "\n";
  return kExitShown;
}

int RunReceiptsAudit(const CommandLine& command_line, std::ostream& out, std::ostream& errors) {
  const auto session = Open(command_line.receipts_from, errors);
  if (!session) return kExitStartUpError;
  // The audit's status is returned as PrintAudit gives it, filtered by the serial number and start
  // date of --history.
  return receipts::PrintAudit(
      *session, {.serial = command_line.history_serial, .since = command_line.history_since}, out,
      errors, kStatementTimeout);
}

std::string ReceiptsTarget(const CommandLine& command_line) {
  // The command line wins; the environment is read only when --receipts-to is empty, and neither
  // gives an empty target.
  if (!command_line.receipts_to.empty()) return command_line.receipts_to;
  const char* value = std::getenv("KST90_RECEIPTS_TO");
  return value == nullptr ? "" : value;
}

std::vector<std::string> QueueReaders(bool record_history, bool send) {
  std::vector<std::string> readers;
  // History's reader first, then the server's; with neither, the list is empty.
  if (record_history) readers.emplace_back("history");
  if (send) readers.emplace_back(receipts::kServerReader);
  return readers;
}

std::unique_ptr<receipts::ReceiptSender> StartSender(const CommandLine& command_line,
                                                     const std::string& uri, ReceiptQueue& queue,
                                                     std::int32_t language, std::ostream& errors) {
  std::string error;
  const receipts::PqApi* api = receipts::LoadPqApi(error);
  // A missing libpq does not stop the run: the receipts stay queued for a later run to send.
  if (api == nullptr) {
    errors << error << "; the receipts wait in " << queue.Path() << "\n";
    return nullptr;
  }
  auto sender = std::make_unique<receipts::ReceiptSender>(
      queue, *api,
      receipts::SenderSettings{
          .uri = uri,
          .station_id = command_line.station_id.empty() ? StationName() : command_line.station_id,
          .operator_name = command_line.operator_name,
          .language = language},
      // From the sender's thread: the line in one write, among the ports'.
      [&errors](const std::string& line) { errors << (line + "\n") << std::flush; });
  // Started before it is returned, so it sends while the ports update.
  sender->Start();
  return sender;
}

std::size_t FinishSender(receipts::ReceiptSender* sender, const ReceiptQueue& queue,
                         std::int32_t language, std::ostream& errors) {
  // With a sender, Finish gives it up to kFinishGrace and reports what is left; without one,
  // everything the server's reader has not taken still waits.
  const std::size_t waiting = sender != nullptr ? sender->Finish(kFinishGrace)
                                                : queue.PendingCount(receipts::kServerReader);
  // Nothing waiting: nothing is said.
  if (waiting == 0) return 0;
  static constexpr platform::WordPair kOne = {
      "%s reçu n'est pas encore sur le serveur des reçus : gardé dans %s, envoyé par la prochaine "
      "exécution avec --receipts-to.",
      "%s receipt is not on the receipts' server yet: kept in %s, sent by the next run with "
      "--receipts-to."};
  static constexpr platform::WordPair kMany = {
      "%s reçus ne sont pas encore sur le serveur des reçus : gardés dans %s, envoyés par la "
      "prochaine exécution avec --receipts-to.",
      "%s receipts are not on the receipts' server yet: kept in %s, sent by the next run with "
      "--receipts-to."};
  // The singular text is used only for exactly one; for example, 3 waiting gives "3 receipts are
  // not on the receipts' server yet", in French or English by language.
  errors << platform::Fill(waiting == 1 ? kOne : kMany, language,
                           {std::to_string(waiting), queue.Path()})
         << "\n"
         << std::flush;
  return waiting;
}
