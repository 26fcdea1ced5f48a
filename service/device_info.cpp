#include "service/device_info.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/printable_text.h"
#include "service/receipt_columns.h"
#include "service/update_history.h"
#include "update/attempt_report.h"
#include "update/device_check.h"
#include "update/outcome_table.h"
#include "update/pace.h"
#include "update/result_words.h"
#include "update/update_engine.h"
#include "update/update_run.h"

namespace {

using platform::Fill;
using platform::In;
using platform::WordPair;

constexpr WordPair kSwitchOn = {"Allumez le %s : il reste %s s", "Switch the %s on: %s s left"};
constexpr WordPair kModel = {"Modèle :", "Model:"};
constexpr WordPair kVariant = {"Variante :", "Variant:"};
constexpr WordPair kImage = {"Image :", "Image:"};
constexpr WordPair kImageSha256 = {"SHA-256 de l'image :", "Image SHA-256:"};
constexpr WordPair kSerialNumber = {"Numéro de série :", "Serial number:"};
constexpr WordPair kFirmwareVersion = {"Version du logiciel :", "Firmware version:"};
constexpr WordPair kVerdict = {"Verdict :", "Verdict:"};
constexpr WordPair kTheDevice = {"%s (chargeur %s)", "%s (loader %s)"};
constexpr WordPair kNotTheDevice = {"pas un %s (chargeur %s)", "not a %s (loader %s)"};
constexpr WordPair kNoImage = {"aucune pour cette variante", "none for this variant"};
constexpr WordPair kInterrupted = {"interrompu avant la lecture complète de l'appareil",
                                   "interrupted before the device was read whole"};
constexpr WordPair kPortNotOpened = {"le port n'a pas pu être ouvert",
                                     "the port could not be opened"};
constexpr WordPair kNoAnswer = {"l'appareil n'a pas répondu pendant l'attente de mise sous tension",
                                "the device did not answer within the power-on wait"};
constexpr WordPair kTransmissionFailure = {"échec de transmission : %s",
                                           "transmission failure: %s"};
constexpr WordPair kWouldUpdate = {"l'assistant le mettrait à jour en version %s",
                                   "the wizard would update it to %s"};
constexpr WordPair kWouldRefuse = {"l'assistant le refuserait : %s",
                                   "the wizard would refuse it: %s"};

// A label and its value, the values lined up: 18 columns in English as
// always, enough for the longest label in French.
std::string Field(const WordPair& label, std::int32_t language, const std::string& value) {
  const std::size_t column = language == platform::kFrench ? 23 : 18;
  std::string line = In(label, language);
  std::size_t shown = 0;  // UTF-8: characters, not bytes
  for (const char c : line) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  line.append(shown < column ? column - shown : 0, ' ');
  return line + value + "\n";
}

// The power-on wait's countdown, in the wait's own seconds: a line a tick,
// or one line redrawn in place.
class Countdown final : public UpdateListener {
 public:
  Countdown(bool live, std::int32_t language, std::ostream& out)
      : live_(live), language_(language), out_(out) {}
  ~Countdown() override {
    if (live_ && lines_ > 0) out_ << "\n";  // ends the countdown's line
  }
  Countdown(const Countdown&) = delete;
  Countdown& operator=(const Countdown&) = delete;

  void PowerOnTick(std::int32_t ticks, bool answered) override {
    if (answered) return;  // the last tick without an answer shows 0.0 s
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", PowerOnSecondsLeft(ticks));
    std::string left = seconds;
    if (language_ == platform::kFrench) std::replace(left.begin(), left.end(), '.', ',');
    out_ << (live_ ? "\r" : "") << Fill(kSwitchOn, language_, {CP04::DeviceName(), left})
         << (live_ ? "" : "\n") << std::flush;
    ++lines_;
  }

 private:
  bool live_;
  std::int32_t language_;
  std::ostream& out_;
  int lines_ = 0;
};

void PrintReading(const DeviceReading& reading, bool wrong_device, std::int32_t language,
                  std::ostream& out) {
  if (reading.identity) {
    // The identity is the device's to choose: printed safe for a terminal.
    out << Field(kModel, language,
                 Fill(wrong_device ? kNotTheDevice : kTheDevice, language,
                      {CP04::DeviceName(), PrintableText(*reading.identity)}));
  }
  if (reading.variant) {
    out << Field(kVariant, language, std::to_string(*reading.variant));
    const char* image = ImageName(*reading.variant);
    out << Field(kImage, language, image != nullptr ? image : In(kNoImage, language));
    if (image != nullptr) out << Field(kImageSha256, language, ImageSha256(*reading.variant));
  }
  if (reading.serial_number) {
    out << Field(kSerialNumber, language, SerialNumberText(reading.serial_number));
  }
  if (reading.version_major && reading.version_minor) {
    out << Field(
        kFirmwareVersion, language,
        std::to_string(*reading.version_major) + "." + std::to_string(*reading.version_minor));
  }
}

// The history's last attempt on this serial number, when it left the device
// with a partial image or a partial stamp, which reading the device cannot
// tell: when it was, what it left and the command that mends it.
std::string MendingHint(platform::SystemServices& system, const DeviceReading& reading,
                        std::int32_t port, std::int32_t language) {
  static constexpr WordPair kPartialImage = {
      "Dernière tentative (%s) : le %s a gardé une image partielle et ne démarrera pas ; pour "
      "le réparer : %s",
      "Last attempt (%s): the %s was left with a partial image and will not start; to mend "
      "it: %s"};
  static constexpr WordPair kStampPartial = {
      "Dernière tentative (%s) : le tampon de version du %s est peut-être écrit en partie ; "
      "éteignez-le puis rallumez-le, et pour le réparer : %s",
      "Last attempt (%s): the %s's version stamp may be written in part; switch it off and on, "
      "and to mend it: %s"};
  const std::string path = HistoryPath(system);
  if (!reading.serial_number || path.empty() || !system.FileExists(path)) return {};
  const std::string serial = SerialNumberText(reading.serial_number);
  std::vector<std::string> last;
  ForEachHistoryRow(system, path, [&](std::vector<std::string> row) {
    if (row[static_cast<std::size_t>(ReceiptColumn::SerialNumber)] == serial) last = std::move(row);
  });
  if (last.empty()) return {};
  const std::string& holds = last[static_cast<std::size_t>(ReceiptColumn::Holds)];
  const bool partial_image = holds == HoldsName(DeviceHolds::PartialImage);
  if (!partial_image && holds != HoldsName(DeviceHolds::StampPartial)) return {};
  // The same command the attempt's ending gave, for what the device reads now.
  AttemptEnd left{.outcome = Outcome::LinkFailure, .device = reading};
  if (partial_image) {
    left.loader_state = kLoaderProgramming;
  } else {
    left.stamp = StampState::Partial;
  }
  return Fill(partial_image ? kPartialImage : kStampPartial, language,
              {last[static_cast<std::size_t>(ReceiptColumn::When)], CP04::DeviceName(),
               NextCommand(left, port)}) +
         "\n";
}

// The engine's inspection: the power-on wait, then every reading of the
// device check, the session ended as the wizard ends one. --info records no
// history: the system's advice comes in the run's language.
AttemptEnd InspectDevice(platform::Services& services, const DeviceInfoOptions& options,
                         std::ostream& out) {
  CP04 link(services.serial, services.clock);
  if (options.trace != nullptr) options.trace->Follow(link);
  UpdateOptions update = options.update;
  update.end_wait_on_port_failure = true;  // waiting cannot make such a port openable
  UpdateEngine engine(
      link, services.clock, update,
      EnginePlan{.scope = EnginePlan::Scope::Inspect,
                 .port_advice = [&services, &options](std::int32_t port, std::uint32_t error) {
                   return services.system.PortAdvice(port, error, options.language);
                 }});
  Countdown countdown(options.live, options.language, out);
  engine.AddListener(countdown);
  return RunAttempt(engine, services.clock, options.update.port, options.interrupted);
}

}  // namespace

int ShowDeviceInfo(platform::Services& services, const DeviceInfoOptions& options,
                   std::ostream& out) {
  const std::int32_t language = options.language;
  const AttemptEnd end = InspectDevice(services, options, out);
  switch (end.outcome) {
    case Outcome::CutShort:
      out << Field(kVerdict, language, In(kInterrupted, language));
      return kExitQuit;
    case Outcome::PowerOnTimeout:
      // The link's words, as the failure line has them.
      if (end.PortRefused()) {
        out << "COM" << options.update.port << (language == platform::kFrench ? " : " : ": ")
            << ResultWords(end.link_result, language) << "\n";
      } else if (end.link_result != kLinkNoReply) {
        out << FailureLine(end, language) << "\n";
      }
      // What stood in the way, as far as the system can tell: also for a
      // port that opened, which another program may be reading as well.
      if (!end.port_advice.empty()) out << end.port_advice << "\n";
      out << Field(kVerdict, language,
                   In(end.PortRefused() ? kPortNotOpened : kNoAnswer, language));
      return kExitPowerOnTimeout;
    default:
      break;
  }
  PrintReading(end.device, end.outcome == Outcome::WrongDevice, language, out);
  out << MendingHint(services.system, end.device, options.update.port, language);
  switch (end.outcome) {
    case Outcome::LinkFailure:
      out << Field(kVerdict, language,
                   Fill(kTransmissionFailure, language, {FailureLine(end, language)}));
      break;
    case Outcome::Accepted:
      out << Field(kVerdict, language,
                   Fill(kWouldUpdate, language,
                        {std::to_string(kInstalledMajor) + "." + std::to_string(kInstalledMinor)}));
      break;
    default:
      out << Field(kVerdict, language,
                   Fill(kWouldRefuse, language, {WordsOf(end.outcome, language)}));
      break;
  }
  return RowOf(end.outcome).exit_status;
}
