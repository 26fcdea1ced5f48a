/*
 * Defines the receipts' schema as numbered migrations and applies them inside one transaction,
 * recording each applied version in schema_version. InitSchema creates and locks that table, reads
 * the highest recorded version, runs only the statements of newer migrations in order, then
 * commits. SchemaSql writes the same statements as one script. Versions must keep rising along the
 * list, since a database at version N skips every migration numbered N or less.
 */
#include "receipts/receipt_schema.h"

namespace receipts {
namespace {

// IF NOT EXISTS lets this statement run on every call, before the current version can be read.
const char kVersionTable[] =
    "CREATE TABLE IF NOT EXISTS schema_version (\n"
    "  version integer PRIMARY KEY,\n"
    "  applied timestamptz NOT NULL DEFAULT now()\n"
    ")";

}  // namespace

// Statements carry no trailing semicolon: SchemaSql adds one, and Run sends each one alone.
const std::vector<Migration>& Migrations() {
  static const std::vector<Migration> migrations{
      {1,
       {"CREATE TABLE stations (\n"
        "  station_id text PRIMARY KEY,\n"
        "  first_seen timestamptz NOT NULL DEFAULT now()\n"
        ")",
        // One row per attempt: the receipt's fields an auditor asks about,
        // and the receipt itself as the station wrote it.
        "CREATE TABLE receipts (\n"
        "  uuid uuid PRIMARY KEY,\n"
        "  station_id text NOT NULL REFERENCES stations,\n"
        "  operator text,\n"
        "  port text,\n"
        "  adapter_serial text,\n"
        "  serial_number text,\n"
        "  variant text,\n"
        "  version_before text,\n"
        "  version_after text,\n"
        "  image text,\n"
        "  image_sha256 text,\n"
        "  outcome text NOT NULL,\n"
        "  exit_status integer,\n"
        "  started timestamptz,\n"
        "  ended timestamptz,\n"
        "  program_version text,\n"
        "  receipt_version integer,\n"
        "  receipt text NOT NULL,\n"
        "  received timestamptz NOT NULL DEFAULT now()\n"
        ")",
        "CREATE INDEX receipts_serial ON receipts (serial_number, started)",
        "CREATE INDEX receipts_started ON receipts (started)"}},
  };
  return migrations;
}

// The script reads no current version, and its CREATE TABLE statements for the migrations have no
// IF NOT EXISTS, so it suits a database that lacks these tables.
std::string SchemaSql() {
  std::string sql =
      "-- The receipts' tables, as --receipts-init creates them.\n"
      "BEGIN;\n" +
      std::string(kVersionTable) + ";\n";
  for (const Migration& migration : Migrations()) {
    sql += "\n-- version " + std::to_string(migration.version) + "\n";
    for (const std::string& statement : migration.statements) sql += statement + ";\n";
    sql += "INSERT INTO schema_version (version) VALUES (" + std::to_string(migration.version) +
           ");\n";
  }
  return sql + "COMMIT;\n";
}

ServerAnswer InitSchema(PqSession& session, std::chrono::milliseconds timeout) {
  const auto run = [&](const std::string& sql,
                       std::vector<std::optional<std::string>> params = {}) {
    return session.Run(sql, params, timeout);
  };
  // The server's notices ("already exists, skipping") are no news to the user.
  for (const char* step : {"BEGIN", "SET LOCAL client_min_messages = warning", kVersionTable,
                           "LOCK TABLE schema_version IN EXCLUSIVE MODE"}) {
    if (ServerAnswer answer = run(step); !answer.ok()) return answer;
  }
  // coalesce turns the NULL max of an empty table into 0.
  ServerAnswer current = run("SELECT coalesce(max(version), 0) FROM schema_version");
  if (!current.ok()) return current;
  const int before = std::stoi(current.rows.at(0).at(0).value_or("0"));
  int after = before;
  for (const Migration& migration : Migrations()) {
    // With a current version of 0, version 1 runs; with 1, nothing runs, and the message reports
    // the tables as up to date.
    if (migration.version <= before) continue;
    for (const std::string& statement : migration.statements) {
      if (ServerAnswer answer = run(statement); !answer.ok()) return answer;
    }
    // The version travels as text and is cast to integer by the server.
    ServerAnswer noted = run("INSERT INTO schema_version (version) VALUES ($1::integer)",
                             {std::to_string(migration.version)});
    if (!noted.ok()) return noted;
    after = migration.version;
  }
  ServerAnswer committed = run("COMMIT");
  if (!committed.ok()) return committed;
  committed.message = before == after ? "the receipts' tables are up to date (version " +
                                            std::to_string(after) + ")"
                                      : "the receipts' tables went from version " +
                                            std::to_string(before) + " to " + std::to_string(after);
  return committed;
}

}  // namespace receipts
