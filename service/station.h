#pragma once
// A production station: on every port, device after device, until the
// shift ends. Each port runs one update engine, attempt after attempt, as a
// batch port runs one (update/update_run.h), on its own link and thread:
// the power-on wait without its limit, the device check, programming, the
// receipt and the end of the session, then the wait for the next device.
// A device that already has 3.5 is refused as already updated, so a device
// switched on twice is never programmed twice. Every unit (a device that
// answered) is one history line as it ends. A port whose adapter is gone
// waits for it to come back; ports that appear join. No port's trouble
// stops another.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_api.h"
#include "platform/system_services.h"
#include "platform/words.h"
#include "service/receipt_queue.h"
#include "service/shift_report.h"
#include "service/station_output.h"
#include "update/update_options.h"

// A port's own serial layer and clock, kept by the caller for the shift.
struct StationLine {
  platform::SerialApi& serial;
  platform::Clock& clock;
};

// How far the shift has been asked to end.
enum class ShiftEnd {
  None,
  NoNewDevice,  // the ports stop waiting; the units under way finish
  CutShort,     // the units under way are cut short as well
};

struct StationSettings {
  UpdateOptions options;       // as for one update; the port is each line's
  bool record_history = true;  // false: --no-history
  std::function<ShiftEnd()> ending;
  // The ports to serve, asked at the start and every rescan_ms: the ports
  // given, or the adapters there are now.
  std::function<std::vector<int>()> ports;
  // The line of a port as it joins.
  std::function<StationLine(int port)> line_for;
  std::uint32_t rescan_ms = 3000;
  // The USB adapter's serial number behind a COM port, for the receipts; may be empty.
  std::function<std::string(int port)> adapter_serial{};
  // Where receipts wait for the history, drained by a thread of the
  // station, so that a locked or slow history stalls no port; null: each
  // port writes the history itself.
  ReceiptQueue* receipts = nullptr;
  // --report: each unit's line as it ends, the totals at the end; may be null.
  ShiftReport* report = nullptr;
  // With a receipts' server: how many receipts wait for it, asked every
  // second for the screen; and, once every port has stopped, the sender's
  // end, which returns how many still wait. Both empty without a server.
  std::function<std::size_t()> receipts_waiting{};
  std::function<std::size_t()> finish_receipts{};
  // Of the lines on errors; the history, the report and the JSON stay as
  // scripts and auditors read them.
  std::int32_t language = platform::kEnglish;
};

// Runs the shift until it is asked to end and every port has stopped, then
// shows the summary. Returns 0 when no unit failed, otherwise the exit
// status of the first unit that did; none failed but receipts not yet in
// the history or on the receipts' server (kept in the queue for the next
// run), kExitNotRecorded. clock: the shift's, for its time and the
// rescans; errors: where partial images and an unwritable history are told.
int RunStation(const StationSettings& settings, platform::Clock& clock,
               platform::SystemServices& system, StationOutput& output, std::ostream& errors);
