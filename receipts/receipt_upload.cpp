/*
 * Builds a batch's JSON array and runs the single insert statement over it. BatchJson writes one
 * object per receipt through AppendField, which checks the typed fields with IsUuid, IsUtcTime and
 * IsCount and writes null for a field that fails its check or is empty. AppendString escapes every
 * text and replaces bytes that jsonb would refuse. The server splits the array with
 * jsonb_to_recordset, adds stations it lacks, and inserts the receipts, skipping any whose UUID is
 * already stored.
 */
#include "receipts/receipt_upload.h"

#include <cctype>
#include <cstdio>

namespace receipts {
namespace {

// The columns the JSON's objects carry, typed by the statement.
const char kInsert[] =
    "WITH batch AS (\n"
    "  SELECT * FROM jsonb_to_recordset($1::jsonb) AS r(\n"
    "    uuid text, station_id text, operator text, port text, adapter_serial text,\n"
    "    serial_number text, variant text, version_before text, version_after text,\n"
    "    image text, image_sha256 text, outcome text, exit_status integer,\n"
    "    started timestamptz, ended timestamptz, program_version text,\n"
    "    receipt_version integer, receipt text)\n"
    "), new_stations AS (\n"
    "  INSERT INTO stations (station_id) SELECT DISTINCT station_id FROM batch\n"
    "  ON CONFLICT (station_id) DO NOTHING\n"
    ")\n"
    "INSERT INTO receipts (uuid, station_id, operator, port, adapter_serial, serial_number,\n"
    "  variant, version_before, version_after, image, image_sha256, outcome, exit_status,\n"
    "  started, ended, program_version, receipt_version, receipt)\n"
    "SELECT CASE WHEN uuid IS NOT NULL THEN uuid::uuid ELSE md5(receipt)::uuid END,\n"
    "  station_id, operator, port, adapter_serial, serial_number, variant, version_before,\n"
    "  version_after, image, image_sha256, outcome, exit_status, started, ended,\n"
    "  program_version, receipt_version, receipt\n"
    "FROM batch ON CONFLICT (uuid) DO NOTHING";

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // at must lie within the text; AppendString calls this only on a byte it has just read.
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  // Follows the well-formed ranges. Leads C0, C1 and F5 to FF are refused. E0 and F0 raise the
  // second byte's floor to refuse overlong forms, ED caps it at 9F to refuse surrogates, and F4
  // caps it at 8F to stay at or below U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not well formed: a C3 as the last byte gives 0.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  // For C3 A9, the lead gives 2 and A9 lies in 80..BF, so 2 is returned.
  return length;
}

// A JSON string the server takes whatever the bytes: a NUL or a byte that
// is not UTF-8 (which jsonb refuses, and would hold the batch back for
// ever) becomes U+FFFD.
void AppendString(std::string& json, const std::string& text) {
  json += '"';
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t length = Utf8Length(text, i);
      json += length == 0 ? std::string("\\ufffd") : text.substr(i, length);
      i += length == 0 ? 1 : length;
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte == 0) {
      json += "\\ufffd";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
    ++i;
  }
  json += '"';
}

bool Hex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsUuid(const std::string& text) {
  // Checks only the 8-4-4-4-12 shape with hex digits of either case; the version digit is not
  // checked.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !Hex(text[i])) return false;
  }
  return true;
}

// "2026-12-12T13:05:09Z", as the receipts write their times.
bool IsUtcTime(const std::string& text) {
  static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
  // Only the shape is checked, character by character against kShape; the size test comes first,
  // so the loop never reads past either string.
  if (text.size() != sizeof kShape - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) == 0
                         : text[i] != kShape[i]) {
      return false;
    }
  }
  return true;
}

bool IsCount(const std::string& text) {
  // At most nine digits, so the value always fits the integer columns: 999999999 is below
  // 2147483647. Signs and empty text are refused.
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

void AppendField(std::string& json, const char* name, const std::string& value, bool valid) {
  // A field right after the opening brace takes no comma; json is never empty here, because
  // BatchJson opens it with [.
  if (json.back() != '{') json += ',';
  AppendString(json, name);
  json += ':';
  // Empty text is stored as null, even in columns that take any text.
  if (valid && !value.empty()) {
    AppendString(json, value);
  } else {
    json += "null";
  }
}

}  // namespace

std::string BatchJson(const std::vector<ServerReceipt>& batch) {
  std::string json = "[";
  for (const ServerReceipt& r : batch) {
    // Objects after the first are separated by commas; the array holding only [ has size 1.
    if (json.size() > 1) json += ',';
    json += '{';
    AppendField(json, "uuid", r.uuid, IsUuid(r.uuid));
    // A receipt from a station without an id still has a station.
    AppendField(json, "station_id", r.station_id.empty() ? "-" : r.station_id, true);
    AppendField(json, "operator", r.operator_name, true);
    AppendField(json, "port", r.port, true);
    AppendField(json, "adapter_serial", r.adapter_serial, true);
    AppendField(json, "serial_number", r.serial_number, true);
    AppendField(json, "variant", r.variant, true);
    AppendField(json, "version_before", r.version_before, true);
    AppendField(json, "version_after", r.version_after, true);
    AppendField(json, "image", r.image, true);
    AppendField(json, "image_sha256", r.image_sha256, true);
    // A receipt with no outcome is also stored with "-".
    AppendField(json, "outcome", r.outcome.empty() ? "-" : r.outcome, true);
    AppendField(json, "exit_status", r.exit_status, IsCount(r.exit_status));
    AppendField(json, "started", r.started, IsUtcTime(r.started));
    AppendField(json, "ended", r.ended, IsUtcTime(r.ended));
    AppendField(json, "program_version", r.program_version, true);
    AppendField(json, "receipt_version", r.receipt_version, IsCount(r.receipt_version));
    AppendField(json, "receipt", r.receipt, true);
    json += '}';
  }
  return json + ']';
}

ServerAnswer InsertReceipts(PqSession& session, const std::vector<ServerReceipt>& batch,
                            std::chrono::milliseconds timeout) {
  // The whole batch goes as the one parameter $1, so when the statement fails or times out, none
  // of the batch is stored.
  return session.Run(kInsert, {BatchJson(batch)}, timeout);
}

}  // namespace receipts
