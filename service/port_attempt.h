#pragma once
// One port's attempts, with one owner for each piece: the port's link (on
// its serial layer, its bytes counted by a StationLineWatch, a trace
// following it where one is given), its update engine, its history
// recorder and so each attempt's one Receipt, and the port's error lines.
// A batch's port runs one attempt on it, a station's port one after
// another. The front ends' listeners hear each attempt after the recorder,
// so that an attempt is on record before it is shown, and take its receipt
// and its time from here: the history, the queue, the JSON end event, the
// screen and the shift report all say what the one receipt says.

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "link/Com_p04.h"
#include "link/serial_trace.h"
#include "platform/clock.h"
#include "platform/serial_api.h"
#include "service/history_recorder.h"
#include "service/history_writer.h"
#include "service/ports_shared.h"
#include "service/station_line_watch.h"
#include "update/update_engine.h"
#include "update/update_listener.h"
#include "update/update_options.h"

struct PortAttemptSettings {
  UpdateOptions options;  // as for one update, with the port's number
  EnginePlan plan{};      // its port advice is the attempt's: the system's, one port at a time
  // Its adapter_serial is asked once, as the port begins.
  RecordSettings record{};
  // Only from a device's answer on is an attempt recorded: a station's
  // wait (for minutes, or on a port whose adapter is gone) is nobody's record.
  bool units_only = false;
  HistoryWriter* writer = nullptr;  // woken as each receipt is queued; may be null
  SerialTrace* trace = nullptr;     // names the bytes of this port's link; may be null
};

class PortAttempt final : private UpdateListener {
 public:
  PortAttempt(platform::SerialApi& serial, platform::Clock& clock, PortsShared& shared,
              PortAttemptSettings settings);
  PortAttempt(const PortAttempt&) = delete;
  PortAttempt& operator=(const PortAttempt&) = delete;

  // Told of every attempt from now on, after the recorder.
  void AddListener(UpdateListener& listener) { engine_.AddListener(listener); }

  // One attempt to its end, stepped as update/update_run.h steps one;
  // the port's lines (a history that cannot be written, a partial image
  // left on the device) are said once it has ended.
  AttemptEnd Run(const std::function<bool()>& interrupted);

  CP04& Link() { return link_; }
  // The attempt's receipt: from its start (or, units only, its device's
  // answer), the UUID, port and start; once ended, every column.
  const Receipt& LastReceipt() const { return recorder_.LastReceipt(); }
  // The ended attempt's time, as its receipt has it.
  double Seconds() const { return recorder_.LastSeconds(); }
  // The bytes read on the port's line since it was first opened.
  std::uint64_t BytesRead() const { return watch_.BytesRead(); }
  // Programming's time left at the pace kept so far, done (more than 0)
  // of rows sent.
  double ProgrammingSecondsLeft(std::int32_t done, std::int32_t rows) const;

 private:
  // The recorder's side of the engine's events: units only, one port at a
  // time on the system's services when the recorder writes the history
  // itself, the writer woken after.
  void Started(const AttemptStart& start) override;
  void PowerOnTick(std::int32_t ticks, bool answered) override;
  void ProgrammingStarted(const ProgrammingStart& start) override;
  void Ended(const AttemptEnd& end) override;
  template <typename Call>
  void Record(Call call);

  platform::Clock& clock_;
  PortsShared& shared_;
  UpdateOptions options_;  // the engine's, for as long as it lives
  std::int32_t language_;  // of the port's lines
  bool units_only_;
  HistoryWriter* writer_;
  bool queued_;
  std::ostringstream errors_;
  HistoryRecorder recorder_;
  AttemptStart start_{};
  bool answered_ = false;
  std::uint32_t programming_started_ = 0;
  StationLineWatch watch_;
  CP04 link_;
  UpdateEngine engine_;
};
