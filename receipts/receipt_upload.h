#pragma once
// A batch of receipts into the server's tables in one statement, so in one
// transaction: the batch travels as a single JSON parameter the server
// takes apart (nothing of a receipt is ever put into the SQL text), and a
// receipt already there is skipped by its UUID, so a batch sent twice is
// stored once.

#include <chrono>
#include <string>
#include <vector>

#include "receipts/pq_session.h"

namespace receipts {

// The receipt's fields the server's columns hold, as text; `receipt` is
// the whole line as the station wrote it. A field that is not what its
// column takes (a UUID, a UTC time, a number) is stored empty, and a
// receipt without a valid UUID gets one made from its text.
struct ServerReceipt {
  std::string uuid;
  std::string station_id;
  std::string operator_name;
  std::string port;
  std::string adapter_serial;
  std::string serial_number;
  std::string variant;
  std::string version_before;
  std::string version_after;
  std::string image;
  std::string image_sha256;
  std::string outcome;
  std::string exit_status;
  std::string started;
  std::string ended;
  std::string program_version;
  std::string receipt_version;
  std::string receipt;
};

// The batch as the JSON array the insert takes.
std::string BatchJson(const std::vector<ServerReceipt>& batch);

// Inserts the batch; returns when the server has committed it, or failed.
ServerAnswer InsertReceipts(PqSession& session, const std::vector<ServerReceipt>& batch,
                            std::chrono::milliseconds timeout);

}  // namespace receipts
