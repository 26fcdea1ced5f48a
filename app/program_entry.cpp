#include "app/program_entry.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "app/early_options.h"
#include "app/read_language_setting.h"
#include "app/receipts_entry.h"
#include "app/run_program.h"
#include "app/station_entry.h"
#include "app/wizard_driver.h"
#include "forms/native_backend.h"
#include "link/serial_trace.h"
#include "platform/com_name.h"
#include "platform/port_listing.h"
#include "platform/serial_api.h"
#include "platform/trace_file.h"
#include "service/batch_update.h"
#include "service/device_info.h"
#include "service/history_recorder.h"
#include "service/history_view.h"
#include "service/history_writer.h"
#include "service/update_history.h"
#include "update/device_check.h"
#include "update/exit_status.h"

namespace {

constexpr platform::WordPair kAttemptUnrecorded = {
    "L'essai n'est pas encore dans l'historique des mises à jour : gardé dans %s, écrit par la "
    "prochaine exécution.",
    "The attempt is not in the update history yet: kept in %s, written by the next run."};

// Progress redrawn in place only where the report can and --plain was not given.
bool Live(const ReportOutput& report, const CommandLine& command_line) {
  return report.Live() && !command_line.front_end.plain;
}

// --yes or --no among the words, even when the command line is wrong.
bool AnswerGiven(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--yes" || word == "--no") return true;
  }
  return false;
}

// KST90_NO_HISTORY set to anything but empty or 0.
bool HistoryOffInEnvironment() {
  const char* value = std::getenv("KST90_NO_HISTORY");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

// --lang, else the settings file's choice; `otherwise` when neither gives
// one: English for a run without the wizard, French where the wizard starts.
// A settings file that cannot be read is said on `errors`, when given (the
// wizard says it itself).
std::int32_t RunLanguage(const CommandLine& command_line, platform::SystemServices& system,
                         std::int32_t otherwise = platform::kEnglish,
                         std::ostream* errors = &std::cerr) {
  if (command_line.language == platform::kFrench || command_line.language == platform::kEnglish)
    return command_line.language;
  try {
    const std::optional<int> setting = ReadLanguageChoice(system);
    if (setting == platform::kFrench || setting == platform::kEnglish) return *setting;
  } catch (const platform::FileOpenError& error) {
    if (errors != nullptr) *errors << kApplicationTitle << ": " << error.what() << "\n";
  }
  return otherwise;
}

// Once, at the end: a trace that lost lines is no record to trust.
void ReportTraceLoss(std::ostream* trace, const std::string& path, std::ostream& out) {
  if (trace == nullptr || trace->flush()) return;
  out << "The trace could not be written whole to " << path << ".\n";
}

// Several devices at once, or one for a script: the ports of the command
// line, or every port of the maker's adapter, each updated on its own
// serial layer (the first on the one given, which a trace may wrap).
int RunBatchFromCommandLine(const CommandLine& command_line, const EntryPoint& entry,
                            platform::Services& services, const SerialFactory& another_serial,
                            SerialTrace* trace) {
  std::vector<int> ports = command_line.ports;
  if (command_line.all_adapters) {
    if (const auto values = services.port_map.Read()) {
      for (const platform::SerialPortMapValue& value : *values) {
        if (!platform::IsMakersAdapter(value)) continue;
        if (const auto port = platform::ParseComName(value.data)) ports.push_back(*port);
      }
    }
    if (ports.empty()) {
      std::string text = std::string(kApplicationTitle) + ": no port of the maker's adapter\n";
      if (const std::string advice = services.system.PortAdvice(0, platform::kErrorFileNotFound);
          !advice.empty())
        text += advice + "\n";
      entry.show_usage(text, true, true);
      return kExitStartUpError;
    }
  }
  if (ports.size() > 1 && !another_serial) {
    entry.show_usage(std::string(kApplicationTitle) + ": one port at a time here\n", true, true);
    return kExitStartUpError;
  }
  std::vector<std::unique_ptr<platform::SerialApi>> own_serials;
  std::vector<BatchPort> batch;
  for (const int port : ports) {
    if (batch.empty()) {
      batch.push_back(BatchPort{port, services.serial, services.clock});
    } else {
      own_serials.push_back(another_serial());
      batch.push_back(BatchPort{port, *own_serials.back(), services.clock});
    }
  }
  const auto report = entry.open_report();
  const BatchOutput::Form form = command_line.json             ? BatchOutput::Form::Json
                                 : command_line.quiet          ? BatchOutput::Form::Quiet
                                 : Live(*report, command_line) ? BatchOutput::Form::Live
                                                               : BatchOutput::Form::Lines;
  const std::int32_t language = RunLanguage(command_line, services.system);
  BatchOutput output(report->Stream(), form, ports, language);
  const bool record_history = !command_line.no_history && !HistoryOffInEnvironment();
  std::optional<ReceiptQueue> receipts;
  const std::string server = ReceiptsTarget(command_line);
  if (const std::string queue = ReceiptQueuePath(services.system);
      (record_history || !server.empty()) && !queue.empty())
    receipts.emplace(queue, QueueReaders(record_history, !server.empty()));
  const auto sender = receipts && !server.empty()
                          ? StartSender(command_line, server, *receipts, language, std::cerr)
                          : nullptr;
  const int status =
      RunBatch(batch,
               BatchSettings{.options = command_line.update,
                             .record_history = record_history,
                             .interrupted = [&report] { return report->Interrupted(); },
                             .trace = trace,
                             .adapter_serial =
                                 [&services](int port) {
                                   return platform::AdapterSerialOf(services.port_map,
                                                                    services.system, port);
                                 },
                             .receipts = receipts ? &*receipts : nullptr,
                             .language = language},
               services.system, output, std::cerr);
  // Every device updated, but receipts not yet on the server: said by the
  // status, as receipts not yet in the history are.
  const std::size_t unsent =
      receipts && !server.empty() ? FinishSender(sender.get(), *receipts, language, std::cerr) : 0;
  const int ended = status == kExitUpdated && unsent > 0 ? kExitNotRecorded : status;
  report->Finished(ended != kExitUpdated);
  return ended;
}

}  // namespace

int ProgramEntry(int argc, const char* const* argv, const EntryPoint& entry,
                 platform::Services& services, platform::Clock& front_end_clock,
                 const SerialFactory& another_serial) {
  CommandLine command_line = ParseCommandLine(argc, argv, entry.terminal);
  const bool unattended = AnswerGiven(argc, argv);
  // A wrong word is an error wherever --help stands.
  if (!command_line.error.empty()) {
    // The .exe's box cannot scroll: past the cause, the whole usage would
    // push the cause and OK off the screen, so it points to --help instead.
    entry.show_usage(
        std::string(kApplicationTitle) + ": " + command_line.error + "\n" +
            (entry.terminal ? Usage(entry.terminal)
                            : std::string(kApplicationTitle) + " --help lists the options.\n"),
        true, unattended);
    return kExitStartUpError;
  }
  if (command_line.help) {
    entry.show_usage(Usage(entry.terminal), false, unattended);
    return kExitShown;
  }
  // A COM folder that does not count leaves its ports out: said, not kept quiet.
  if (!command_line.history && !command_line.version) {
    if (const std::string refusal = services.system.ComFolderRefusal(); !refusal.empty())
      std::cerr << refusal << "\n";
  }
  if (const auto status = RunEarlyOptions(command_line, entry, services, unattended))
    return *status;
  if (!command_line.receipts_init.empty()) {
    const auto report = entry.open_report();
    const int status =
        RunReceiptsInit(command_line.receipts_init, report->Stream(), report->Stream());
    report->Finished(status != kExitShown);
    return status;
  }
  if (command_line.history) {
    const auto report = entry.open_report();
    HistoryView view{.serial = command_line.history_serial,
                     .since = command_line.history_since,
                     .failed = command_line.history_failed,
                     .json = command_line.json,
                     .width = command_line.front_end.plain ? 0 : report->Width()};
    for (std::size_t start = 0; start < command_line.history_columns.size();) {
      const std::size_t comma = command_line.history_columns.find(',', start);
      const std::size_t end =
          comma == std::string::npos ? command_line.history_columns.size() : comma;
      view.columns.push_back(command_line.history_columns.substr(start, end - start));
      start = end + 1;
    }
    if (const std::string error = HistoryViewError(view); !error.empty()) {
      entry.show_usage(std::string(kApplicationTitle) + ": " + error + "\n", true, unattended);
      return kExitStartUpError;
    }
    const int status = command_line.receipts_from.empty()
                           ? PrintHistory(services.system, view, report->Stream(), report->Stream())
                           : RunReceiptsAudit(command_line, report->Stream(), report->Stream());
    report->Finished(status != kExitShown);
    return status;
  }

  // No device is programmed from an image that is not the one built in.
  if (const std::string damaged = DamagedImages(); !damaged.empty()) {
    entry.show_usage(std::string(kApplicationTitle) + ": " + damaged + "\n", true, unattended);
    return kExitStartUpError;
  }

  // The trace sits between the link and the port, and names each byte by the
  // operation of the link it follows.
  TraceFile trace_file;
  std::optional<SerialTrace> trace;
  const UpdateOptions& options = command_line.update;
  const std::string& trace_path = command_line.trace;
  if (!trace_path.empty()) {
    trace_file = OpenTraceFile(trace_path, HistoryPath(services.system));
    if (!trace_file.stream) {
      entry.show_usage(std::string(kApplicationTitle) + ": cannot write the trace to " +
                           trace_path + ": " + trace_file.error + "\n",
                       true, unattended);
      return kExitStartUpError;
    }
    trace.emplace(services.serial, services.clock, *trace_file.stream);
    // What the trace is of, and later how it ended, for whoever reads it.
    *trace_file.stream << "# " << VersionText() << ", started " << UtcTimestamp(std::time(nullptr))
                       << ":";
    for (int i = 1; i < argc; ++i) *trace_file.stream << " " << argv[i];
    *trace_file.stream << "\n";
  }
  const auto end_trace = [&](int status, std::ostream& out) {
    if (!trace_file.stream) return;
    *trace_file.stream << "# ended " << UtcTimestamp(std::time(nullptr)) << " with status "
                       << status << "\n";
    ReportTraceLoss(trace_file.stream.get(), trace_path, out);
  };
  platform::Services traced{trace ? static_cast<platform::SerialApi&>(*trace) : services.serial,
                            services.clock, services.port_map, services.system};

  if (command_line.info) {
    const auto report = entry.open_report();
    const int status =
        ShowDeviceInfo(traced,
                       DeviceInfoOptions{.update = options,
                                         .live = Live(*report, command_line),
                                         .trace = trace ? &*trace : nullptr,
                                         .interrupted = [&report] { return report->Interrupted(); },
                                         .language = RunLanguage(command_line, services.system)},
                       report->Stream());
    end_trace(status, report->Stream());
    report->Finished(status != kExitUpdated);
    return status;
  }

  if (command_line.station) {
    return RunStationFromCommandLine(command_line, entry, traced, another_serial,
                                     !command_line.no_history && !HistoryOffInEnvironment(),
                                     command_line.front_end.plain,
                                     RunLanguage(command_line, services.system));
  }
  if (command_line.Batch()) {
    const int status = RunBatchFromCommandLine(command_line, entry, traced, another_serial,
                                               trace ? &*trace : nullptr);
    end_trace(status, std::cerr);
    return status;
  }

  WizardDriver driver(options.port, front_end_clock, services.system, std::cerr);
  // With a receipts' server, the attempt's receipt goes through the queue
  // to the history and to the server alike.
  const bool record_history = !command_line.no_history && !HistoryOffInEnvironment();
  std::optional<ReceiptQueue> receipts;
  std::optional<HistoryWriter> writer;
  const std::string server = ReceiptsTarget(command_line);
  // The history's and the receipts' lines in the language the wizard starts in.
  const std::int32_t language =
      RunLanguage(command_line, services.system, platform::kFrench, nullptr);
  if (const std::string queue = ReceiptQueuePath(services.system);
      !server.empty() && !queue.empty() && record_history) {
    receipts.emplace(queue, QueueReaders(true, true));
    writer.emplace(
        *receipts, services.system,
        [](const std::string& line) { std::cerr << (line + "\n") << std::flush; }, 500, language);
  }
  HistoryRecorder history(services.clock, services.system, std::cerr, options.reinstall);
  history.Configure({.recording = record_history,
                     .queue = receipts ? &*receipts : nullptr,
                     .adapter_serial =
                         [&services](int port) {
                           return platform::AdapterSerialOf(services.port_map, services.system,
                                                            port);
                         },
                     .language = language});
  const auto sender =
      receipts ? StartSender(command_line, server, *receipts, language, std::cerr) : nullptr;
  forms::FrontEndOptions front_end = command_line.front_end;
  if (command_line.answer != CommandLine::Answer::Ask) {
    front_end.yes_no_answer = command_line.answer == CommandLine::Answer::Yes
                                  ? forms::ModalResult::Yes
                                  : forms::ModalResult::No;
    driver.EndAfterAttempt();
  }
  front_end.driver = &driver;
  const auto backend = forms::CreateNativeBackend(front_end_clock, front_end);
  if (std::ostream* text_output = backend->TextOutput()) driver.SetNotices(*text_output);
  RunProgram(*backend, traced, options, command_line.language, {&driver, &history},
             trace ? &*trace : nullptr, &driver);
  if (receipts) {
    if (const std::size_t unrecorded = writer->Finish(); unrecorded > 0)
      std::cerr << platform::Fill(kAttemptUnrecorded, language, {receipts->Path()}) << "\n";
    FinishSender(sender.get(), *receipts, language, std::cerr);
  }
  end_trace(driver.ExitStatus(), std::cerr);
  return driver.ExitStatus();
}
