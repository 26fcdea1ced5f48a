#pragma once
// The receipts' server from the command line: --receipts-init, the
// auditor's questions (--history --receipts-from), and where a run's
// receipts go (--receipts-to, or KST90_RECEIPTS_TO).

#include <ostream>
#include <string>

#include "app/command_line.h"

// Creates or updates the receipts' tables; 0, or 2 with the reason on `errors`.
int RunReceiptsInit(const std::string& uri, std::ostream& out, std::ostream& errors);

// Prints the auditor's answers; 0, or 2 with the reason on `errors`.
int RunReceiptsAudit(const CommandLine& command_line, std::ostream& out, std::ostream& errors);

// --receipts-to, else KST90_RECEIPTS_TO; empty: the receipts stay local.
std::string ReceiptsTarget(const CommandLine& command_line);
