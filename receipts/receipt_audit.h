#pragma once
// The auditor's questions to the receipts' server, as the SQL that
// docs/receipts-server.md shows: a unit's history across stations, units
// per station and day, first-pass yield, units updated more than once.
// Their values (serial number, first day) travel as parameters.

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "receipts/pq_session.h"

namespace receipts {

struct AuditQuestion {
  const char* title;
  const char* sql;  // $1: the first day (a DATE, or NULL), $2: a serial number, or NULL
  std::vector<const char*> columns;
};

// Every question, in the order --history --receipts-from prints them
// (the unit's history only with a serial number).
const std::vector<AuditQuestion>& AuditQuestions();

struct AuditFilter {
  std::string serial;  // empty: every unit
  std::string since;   // YYYY-MM-DD, empty: from the start
};

// Asks each question and prints its answer as a table. Returns the exit
// status: 0, or 2 with the server's words on `errors`.
int PrintAudit(PqSession& session, const AuditFilter& filter, std::ostream& out,
               std::ostream& errors, std::chrono::milliseconds timeout);

}  // namespace receipts
