/*
 * Runs a station shift that updates devices on one or more serial ports, reporting as it goes and
 * optionally keeping history, receipts for a server and a shift report. It first checks that
 * several ports can be served, then builds the callbacks RunStation calls back into: which ports
 * to watch, a serial line for each, how far a request to end has gone, and how many receipts wait.
 * It opens the report output and the optional queue, sender and shift report, and hands everything
 * to RunStation. The lambdas capture locals by reference, so they hold only while RunStation runs;
 * the output is finished after it returns.
 */
#include "app/station_entry.h"

#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/receipts_entry.h"
#include "app/run_program.h"
#include "platform/com_name.h"
#include "platform/port_listing.h"
#include "service/history_writer.h"
#include "service/shift_report.h"
#include "service/station.h"
#include "service/update_history.h"
#include "update/exit_status.h"

int RunStationFromCommandLine(const CommandLine& command_line, const EntryPoint& entry,
                              platform::Services& services, const SerialFactory& another_serial,
                              bool record_history, bool plain, std::int32_t language) {
  // Without a factory there is a single serial layer, so two ports or --all-adapters end the run
  // with the usage before anything is opened.
  if (!another_serial && (command_line.ports.size() > 1 || command_line.all_adapters)) {
    entry.show_usage(std::string(kApplicationTitle) + ": one port at a time here\n", true, true);
    return kExitStartUpError;
  }
  // Read again at every rescan: an adapter plugged in during the shift joins it.
  const auto ports = [&]() -> std::vector<int> {
    if (!command_line.all_adapters) return command_line.ports;
    std::vector<int> adapters;
    // A port map that cannot be read gives no adapters; entries that are not the maker's adapters,
    // or whose name is not a COM name, are skipped.
    if (const auto values = services.port_map.Read()) {
      for (const platform::SerialPortMapValue& value : *values) {
        if (!platform::IsMakersAdapter(value)) continue;
        if (const auto port = platform::ParseComName(value.data)) adapters.push_back(*port);
      }
    }
    return adapters;
  };
  // The first port on the serial layer given (which a trace may wrap), each
  // other on one of its own: the serial layers keep state per port.
  bool given_taken = false;
  std::vector<std::unique_ptr<platform::SerialApi>> own_serials;
  const auto line_for = [&](int /*port*/) {
    // Whichever port asks first gets the given layer; each later call makes a new one, kept in
    // own_serials until this function returns.
    if (!given_taken) {
      given_taken = true;
      return StationLine{services.serial, services.clock};
    }
    own_serials.push_back(another_serial());
    return StationLine{*own_serials.back(), services.clock};
  };

  const auto report = entry.open_report();
  // --json always wins; the live table needs a terminal and no plain output; anything else prints
  // lines.
  const StationOutput::Form form = command_line.json          ? StationOutput::Form::Json
                                   : report->Live() && !plain ? StationOutput::Form::Live
                                                              : StationOutput::Form::Lines;
  // --json to a pipe: the table on standard error when that is a terminal.
  StationOutput output(
      report->Stream(), form, report->Columns(),
      form == StationOutput::Form::Json && report->ErrorsLive() ? &std::cerr : nullptr, language);
  // The first request takes no new device, the second cuts the units under way short.
  const auto ending = [&report] {
    // 0 requests give None, 1 gives NoNewDevice, 2 or more give CutShort.
    const int requests = report->Interruptions();
    return requests == 0   ? ShiftEnd::None
           : requests == 1 ? ShiftEnd::NoNewDevice
                           : ShiftEnd::CutShort;
  };
  std::optional<ReceiptQueue> receipts;
  const std::string server = ReceiptsTarget(command_line);
  // A queue is made only when something reads it (the history or a server) and the system gives
  // its path; with no path nothing is queued, even when a server is named.
  if (const std::string queue = ReceiptQueuePath(services.system);
      (record_history || !server.empty()) && !queue.empty())
    receipts.emplace(queue, QueueReaders(record_history, !server.empty()));
  std::optional<ShiftReport> shift_report;
  if (!command_line.report.empty()) {
    shift_report.emplace(command_line.report,
                         ShiftHeader{.station_id = command_line.station_id,
                                     .operator_name = command_line.operator_name,
                                     .started_utc = UtcTimestamp(std::time(nullptr))});
    // A report that cannot be written stops the shift before any port is touched.
    if (!shift_report->Good()) {
      entry.show_usage(std::string(kApplicationTitle) + ": the shift report " +
                           command_line.report + " cannot be written\n",
                       true, true);
      return kExitStartUpError;
    }
  }
  // A sender only with both a queue and a server; when libpq cannot be loaded it is null and the
  // receipts wait in the queue.
  const auto sender = receipts && !server.empty()
                          ? StartSender(command_line, server, *receipts, language, std::cerr)
                          : nullptr;
  // The screen counts what waits for the server; the summary and the status
  // say what still waits once the sender has had its last seconds.
  std::function<std::size_t()> receipts_waiting, finish_receipts;
  // Without a queue or a server both callbacks stay empty std::function objects.
  if (receipts && !server.empty()) {
    receipts_waiting = [&] {
      // Without a sender, the queue's count for the server's reader stands in for the sender's.
      return sender ? sender->Waiting() : receipts->PendingCount(receipts::kServerReader);
    };
    finish_receipts = [&] { return FinishSender(sender.get(), *receipts, language, std::cerr); };
  }
  const auto adapter_serial = [&services](int port) {
    return platform::AdapterSerialOf(services.port_map, services.system, port);
  };
  const int status = RunStation(StationSettings{.options = command_line.update,
                                                .record_history = record_history,
                                                .ending = ending,
                                                .ports = ports,
                                                .line_for = line_for,
                                                .adapter_serial = adapter_serial,
                                                .receipts = receipts ? &*receipts : nullptr,
                                                .report = shift_report ? &*shift_report : nullptr,
                                                .receipts_waiting = receipts_waiting,
                                                .finish_receipts = finish_receipts,
                                                .language = language},
                                services.clock, services.system, output, std::cerr);
  // Any status other than kExitUpdated finishes the output as a failure.
  report->Finished(status != kExitUpdated);
  return status;
}
