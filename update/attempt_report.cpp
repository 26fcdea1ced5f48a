/*
 * Turns an AttemptEnd into the lines of an attempt's report: the outcome with its failure or
 * mismatch detail, the serial number, what the device holds now, and what to do next. HoldsAfter
 * is the pivot. It classifies the device by the stamp state first, then by the loader state and
 * the words written. HoldsLine, NextCommand and NextLine all branch on its result, and NextLine
 * also builds on NextCommand's text. Each text is a French and English pair, picked or filled by
 * language index through platform::In and platform::Fill.
 */
#include "update/attempt_report.h"

#include <cstdio>

#include "platform/serial_api.h"
#include "update/device_check.h"
#include "update/firmware_images.h"
#include "update/outcome_table.h"
#include "update/result_words.h"

// French puts a space before the colon (" : "), English does not (": "); the other separators in
// this file follow the same rule.
std::string FailureLine(const AttemptEnd& end, std::int32_t language) {
  return OperationWords(end.operation, language) + (language == platform::kFrench ? " : " : ": ") +
         ResultWords(end.link_result, language);
}

std::string MismatchLine(const VerifyMismatch& mismatch, std::int32_t language) {
  static constexpr platform::WordPair kMismatch = {"octet de données %s : écrit %s, lu %s",
                                                   "data byte %s: wrote %s, read %s"};
  // The address is printed in decimal and the bytes in hex, so writing 10 and reading 0 gives
  // "wrote 0x0A, read 0x00".
  const auto hex = [](std::int32_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return std::string(text);
  };
  return platform::Fill(
      kMismatch, language,
      {std::to_string(mismatch.address), hex(mismatch.expected), hex(mismatch.read)});
}

std::string VerifiedLine(const AttemptEnd& end, std::int32_t language) {
  static constexpr platform::WordPair kProven = {
      "Vérification : mots de programme acquittés par le chargeur (ils ne peuvent pas être "
      "relus) ; octets de données et d'EEPROM relus et comparés.",
      "Verify: program words acknowledged by the loader (cannot be read back); data and "
      "EEPROM bytes read back and compared."};
  // The text is given only for an updated attempt whose version was read back afterwards; in every
  // other case the result is empty.
  if (end.outcome != Outcome::Updated || !end.version_after || !end.version_after->read) return {};
  return std::string(platform::In(kProven, language));
}

std::string AttemptWords(const AttemptEnd& end, std::int32_t language) {
  std::string text = OutcomeWords(end.outcome, language);
  const std::string separator = language == platform::kFrench ? " : " : ": ";
  // The link or port detail is appended for link failures and refused ports. The mismatch detail
  // is appended only when verify failed and a mismatch was actually recorded.
  if (end.outcome == Outcome::LinkFailure || end.PortRefused())
    text += separator + FailureLine(end, language);
  if (end.outcome == Outcome::VerifyFailed && end.mismatch)
    text += separator + MismatchLine(*end.mismatch, language);
  return text;
}

std::string SerialNumberText(const std::optional<std::uint32_t>& serial) {
  if (!serial) return {};
  char text[16];
  // The serial number is zero-padded to ten digits, so 412345678 prints as "0412345678". The
  // 16-byte buffer holds any 32-bit value, which has at most ten digits.
  std::snprintf(text, sizeof text, "%010lu", static_cast<unsigned long>(*serial));
  return text;
}

bool LeftPartialImage(const AttemptEnd& end) {
  // The image is partial only when the attempt was cut short while the loader was in its
  // programming state.
  return end.outcome == Outcome::CutShort && end.loader_state == kLoaderProgramming;
}

std::string PartialImageLine(const AttemptEnd& end, std::int32_t language) {
  static constexpr platform::WordPair kPartialImage = {
      "La mise à jour a été interrompue pendant la programmation : le %s contient maintenant une "
      "image partielle et doit être mis à jour de nouveau%s",
      "The update was cut short during programming: the %s now holds a partial image and must be "
      "updated again%s"};
  static constexpr platform::WordPair kRunAgain = {" : relancez la mise à jour.",
                                                   ": run the update again."};
  static constexpr platform::WordPair kRunReinstall = {
      " : relancez la mise à jour avec --reinstall, car l'appareil peut encore indiquer la "
      "version 3.5.",
      ": run the update again with --reinstall, as the device may still read version 3.5."};
  const DeviceReading& before = end.device;
  // A device that read the installed version before the attempt may still read it. A plain run
  // would then refuse it as already updated, so the line advises --reinstall instead.
  const bool read_this_version =
      before.version_major == static_cast<std::uint32_t>(kInstalledMajor) &&
      before.version_minor == static_cast<std::uint32_t>(kInstalledMinor);
  return platform::Fill(
      kPartialImage, language,
      {CP04::DeviceName(), platform::In(read_this_version ? kRunReinstall : kRunAgain, language)});
}

namespace {

bool ReadThisVersion(const DeviceReading& reading) {
  return reading.version_major == static_cast<std::uint32_t>(kInstalledMajor) &&
         reading.version_minor == static_cast<std::uint32_t>(kInstalledMinor);
}

std::string VersionText(std::uint32_t major, std::uint32_t minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace

const char* StampName(StampState stamp) {
  switch (stamp) {
    case StampState::NotSent:
      return "not-sent";
    case StampState::Partial:
      return "partial";
    case StampState::Acknowledged:
      return "acknowledged";
    case StampState::ReadBack:
      return "read-back";
  }
  // This return is reached only by a value outside the listed enumerators.
  return "not-sent";
}

// An acknowledged or read-back stamp counts as complete, and a partial stamp as stamp-partial.
// Without a stamp, the device has a partial image once programming started or any word was
// written; otherwise it is untouched.
DeviceHolds HoldsAfter(const AttemptEnd& end) {
  switch (end.stamp) {
    case StampState::Acknowledged:
    case StampState::ReadBack:
      return DeviceHolds::Complete;
    case StampState::Partial:
      return DeviceHolds::StampPartial;
    case StampState::NotSent:
      break;
  }
  // Once the loader took the start of programming, the old firmware is gone.
  return end.loader_state == kLoaderProgramming || end.words_written > 0 ? DeviceHolds::PartialImage
                                                                         : DeviceHolds::Untouched;
}

const char* HoldsName(DeviceHolds holds) {
  switch (holds) {
    case DeviceHolds::Untouched:
      return "untouched";
    case DeviceHolds::PartialImage:
      return "partial-image";
    case DeviceHolds::Complete:
      return "complete";
    case DeviceHolds::StampPartial:
      return "stamp-partial";
  }
  return "untouched";
}

std::string HoldsLine(const AttemptEnd& end, std::int32_t language) {
  static constexpr platform::WordPair kHolds = {"Le %s contient maintenant : %s.",
                                                "The %s now holds: %s."};
  static constexpr platform::WordPair kUntouched = {"rien de changé", "nothing changed"};
  static constexpr platform::WordPair kUntouchedVersion = {"rien de changé, la version %s",
                                                           "nothing changed, version %s"};
  static constexpr platform::WordPair kPartialImage = {
      "l'image %s jusqu'au mot %s sur %s, sans le tampon de version : il ne démarrera pas",
      "image %s up to word %s of %s, without the version stamp: it will not start"};
  static constexpr platform::WordPair kComplete = {"l'image %s complète, version %s",
                                                   "the whole image %s, version %s"};
  static constexpr platform::WordPair kCompleteReadBack = {
      "l'image %s complète, version %s relue", "the whole image %s, version %s read back"};
  static constexpr platform::WordPair kUnconfirmed = {
      " ; la fin de la programmation n'a pas été confirmée",
      "; the end of programming was not confirmed"};
  static constexpr platform::WordPair kStampPartial = {
      "l'image %s complète, le tampon de version %s peut-être en partie écrit",
      "the whole image %s, the version stamp %s possibly written in part"};
  // The image name is "?" when the variant was not read, or when ImageName has no name for it.
  const char* image = end.device.variant ? ImageName(*end.device.variant) : nullptr;
  const std::string image_name = image != nullptr ? image : "?";
  const std::string installed = VersionText(kInstalledMajor, kInstalledMinor);
  std::string held;
  switch (HoldsAfter(end)) {
    case DeviceHolds::Untouched:
      // The old version is named only when both its major and minor parts were read.
      held =
          end.device.version_major && end.device.version_minor
              ? platform::Fill(kUntouchedVersion, language,
                               {VersionText(*end.device.version_major, *end.device.version_minor)})
              : platform::In(kUntouched, language);
      break;
    case DeviceHolds::PartialImage:
      held = platform::Fill(
          kPartialImage, language,
          {image_name, std::to_string(end.words_written), std::to_string(end.words_total)});
      break;
    case DeviceHolds::Complete:
      held = platform::Fill(end.stamp == StampState::ReadBack ? kCompleteReadBack : kComplete,
                            language, {image_name, installed});
      // A complete image from an attempt that did not end as Updated gets the remark that the end
      // of programming was not confirmed.
      if (end.outcome != Outcome::Updated) held += platform::In(kUnconfirmed, language);
      break;
    case DeviceHolds::StampPartial:
      held = platform::Fill(kStampPartial, language, {image_name, installed});
      break;
  }
  return platform::Fill(kHolds, language, {CP04::DeviceName(), held});
}

// Returns the command line to run next for this port, or an empty string when there is nothing to
// run.
std::string NextCommand(const AttemptEnd& end, std::int32_t port) {
  const std::string update = std::string("Kst90VIIMj3_5Daz --port COM") + std::to_string(port);
  switch (HoldsAfter(end)) {
    case DeviceHolds::Complete:
      // An unconfirmed end is checked before anything is written again.
      return end.outcome == Outcome::Updated
                 ? std::string()
                 : "Kst90VIIMj3_5Daz --info --port COM" + std::to_string(port);
    case DeviceHolds::StampPartial:
      // What the stamp left may read 3.5, which a plain run refuses.
      return update + " --reinstall";
    case DeviceHolds::PartialImage:
      // A partial image needs --reinstall only when the device read the installed version before
      // the attempt.
      return ReadThisVersion(end.device) ? update + " --reinstall" : update;
    case DeviceHolds::Untouched:
      break;
  }
  // An untouched device is worth retrying only after outcomes that can pass on their own, such as
  // a time-out, a link fault, a cut-short attempt or a failed verify.
  switch (end.outcome) {
    case Outcome::PowerOnTimeout:
    case Outcome::LinkFailure:
    case Outcome::CutShort:
    case Outcome::VerifyFailed:
      return update;
    default:
      // Refused for good, already up to date, or only read (--info).
      return {};
  }
}

std::string NextLine(const AttemptEnd& end, std::int32_t port, std::int32_t language) {
  static constexpr platform::WordPair kRun = {"À faire : %s", "Next: %s"};
  static constexpr platform::WordPair kNothing = {
      "À faire : rien, ce programme ne le changera pas.",
      "Next: nothing; this program will not change it."};
  static constexpr platform::WordPair kNextDevice = {
      "À faire : rien pour cet appareil ; pour le suivant : %s",
      "Next: nothing for this device; for the next one: %s"};
  static constexpr platform::WordPair kPowerCycle = {"éteignez puis rallumez l'appareil, puis %s",
                                                     "switch the device off and on, then %s"};
  static constexpr platform::WordPair kFreePort = {"libérez le port (voir plus haut), puis %s",
                                                   "free the port (see above), then %s"};
  static constexpr platform::WordPair kPlugIn = {"branchez l'adaptateur (voir plus haut), puis %s",
                                                 "plug the adapter in (see above), then %s"};
  static constexpr platform::WordPair kCheckPower = {
      "vérifiez le câble et que l'appareil est allumé, puis %s",
      "check the cable and that the device is switched on, then %s"};
  const std::string command = NextCommand(end, port);
  const DeviceHolds holds = HoldsAfter(end);
  // A successful update always gets the next-device text, whatever NextCommand returned.
  if (end.outcome == Outcome::Updated)
    return platform::Fill(kNextDevice, language,
                          {"Kst90VIIMj3_5Daz --port COM" + std::to_string(port)});
  if (command.empty()) return platform::In(kNothing, language);
  std::string what = command;
  // The prefixes are tried in order: a written image calls for a power cycle; a port refused as
  // not found or not connected, for plugging the adapter in; any other refused port, for freeing
  // it; and a power-on time-out, for checking power. For example, a power-on time-out on COM4 with
  // nothing written gives "Next: check the cable and that the device is switched on, then"
  // followed by the update command for COM4.
  if (holds == DeviceHolds::Complete || holds == DeviceHolds::StampPartial) {
    what = platform::Fill(kPowerCycle, language, {command});
  } else if (end.PortRefused() &&
             (end.link_result == static_cast<std::int32_t>(platform::kErrorFileNotFound) ||
              end.link_result == static_cast<std::int32_t>(platform::kErrorDeviceNotConnected))) {
    what = platform::Fill(kPlugIn, language, {command});
  } else if (end.PortRefused()) {
    what = platform::Fill(kFreePort, language, {command});
  } else if (end.outcome == Outcome::PowerOnTimeout) {
    what = platform::Fill(kCheckPower, language, {command});
  }
  return platform::Fill(kRun, language, {what});
}
