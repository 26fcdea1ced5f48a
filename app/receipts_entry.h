#pragma once
// The receipts' server from the command line: --receipts-init, the
// auditor's questions (--history --receipts-from), and where a run's
// receipts go (--receipts-to, or KST90_RECEIPTS_TO).

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "receipts/receipt_sender.h"
#include "service/receipt_queue.h"

// Creates or updates the receipts' tables; 0, or 2 with the reason on `errors`.
int RunReceiptsInit(const std::string& uri, std::ostream& out, std::ostream& errors);

// Prints the auditor's answers; 0, or 2 with the reason on `errors`.
int RunReceiptsAudit(const CommandLine& command_line, std::ostream& out, std::ostream& errors);

// --receipts-to, else KST90_RECEIPTS_TO; empty: the receipts stay local.
std::string ReceiptsTarget(const CommandLine& command_line);

// The queue's readers a run drains: the history's when it records, the
// server's when it sends.
std::vector<std::string> QueueReaders(bool record_history, bool send);

// The sender on `queue`, started; nullptr, with the reason on `errors`,
// when libpq cannot be loaded (the receipts then wait in the queue). The
// receipts are stored under --station-id (else the computer's name) and
// --operator.
std::unique_ptr<receipts::ReceiptSender> StartSender(const CommandLine& command_line,
                                                     const std::string& uri, ReceiptQueue& queue,
                                                     std::int32_t language, std::ostream& errors);

// The run's end: what waits is sent for a few seconds more, and what still
// waits then is told (it goes with the next run). Returns how many wait.
std::size_t FinishSender(receipts::ReceiptSender* sender, const ReceiptQueue& queue,
                         std::int32_t language, std::ostream& errors);
