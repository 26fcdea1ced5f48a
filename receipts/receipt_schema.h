#pragma once
// The receipts' tables on the server and their versions. Each migration
// brings the schema from the version before it to its own; --receipts-init
// applies those the database lacks, in one transaction, and records each
// in schema_version. docs/receipts-schema.sql is SchemaSql() as it stands.

#include <chrono>
#include <string>
#include <vector>

#include "receipts/pq_session.h"

namespace receipts {

struct Migration {
  int version;
  std::vector<std::string> statements;
};

const std::vector<Migration>& Migrations();

// The whole schema as one SQL script: the version table and every
// migration, in order, for a database administrator to run by hand.
std::string SchemaSql();

// Creates or brings up to date the receipts' tables. On success `message`
// tells the version the database had and now has.
ServerAnswer InitSchema(PqSession& session, std::chrono::milliseconds timeout);

}  // namespace receipts
