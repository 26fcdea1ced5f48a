#pragma once
// Several devices at once: one update per port, each on its own link and
// its own thread, paced as a single update is (update/update_run.h), so
// that no port slows or stops another. Each device goes through the same
// checks and refusals as alone, each attempt gets its line in the history,
// and what happens is shown by a BatchOutput.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "link/serial_trace.h"
#include "platform/clock.h"
#include "platform/serial_api.h"
#include "platform/system_services.h"
#include "platform/words.h"
#include "service/batch_output.h"
#include "service/receipt_queue.h"
#include "update/update_options.h"

struct BatchPort {
  int port = 0;
  platform::SerialApi& serial;  // this port's own: the serial layers keep state per port
  platform::Clock& clock;
};

struct BatchSettings {
  UpdateOptions options;              // as for one update; the port is each BatchPort's
  bool record_history = true;         // false: --no-history
  std::function<bool()> interrupted;  // the run was asked to end; may be empty
  // Names the bytes of the first port's link by their operations (--trace
  // takes one port); may be null.
  SerialTrace* trace = nullptr;
  // The USB adapter's serial number behind a COM port, for the receipts; may be empty.
  std::function<std::string(int port)> adapter_serial{};
  // Where receipts wait for the history, drained by a thread of the batch
  // so that a locked history stalls no port; null: each port writes the
  // history itself.
  ReceiptQueue* receipts = nullptr;
  // Of the lines on errors; the history and the JSON stay as scripts read them.
  std::int32_t language = platform::kEnglish;
};

// Returns the batch's exit status: 0 when every device was updated,
// otherwise the status of the first port, in the order given, whose device
// was not; every device updated but a receipt not yet in the history,
// kExitNotRecorded. errors: where a partial image and an unwritable history are told.
int RunBatch(const std::vector<BatchPort>& ports, const BatchSettings& settings,
             platform::SystemServices& system, BatchOutput& output, std::ostream& errors);
