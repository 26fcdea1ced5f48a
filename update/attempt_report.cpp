#include "update/attempt_report.h"

#include <cstdio>

#include "link/result_names.h"
#include "update/firmware_images.h"
#include "update/outcome_table.h"

std::string FailureLine(const AttemptEnd& end) {
  return Describe(end.operation) + ": " + DescribeResult(end.link_result);
}

std::string MismatchLine(const VerifyMismatch& mismatch, std::int32_t language) {
  static constexpr platform::WordPair kMismatch = {"octet de données %s : écrit %s, lu %s",
                                                   "data byte %s: wrote %s, read %s"};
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
  if (end.outcome != Outcome::Updated || !end.version_after || !end.version_after->read) return {};
  return std::string(platform::In(kProven, language));
}

std::string AttemptWords(const AttemptEnd& end) {
  std::string text = OutcomeWords(end.outcome);
  if (end.outcome == Outcome::LinkFailure || end.PortRefused()) text += ": " + FailureLine(end);
  if (end.outcome == Outcome::VerifyFailed && end.mismatch)
    text += ": " + MismatchLine(*end.mismatch);
  return text;
}

std::string SerialNumberText(const std::optional<std::uint32_t>& serial) {
  if (!serial) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%010lu", static_cast<unsigned long>(*serial));
  return text;
}

bool LeftPartialImage(const AttemptEnd& end) {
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
  const bool read_this_version =
      before.version_major == static_cast<std::uint32_t>(kInstalledMajor) &&
      before.version_minor == static_cast<std::uint32_t>(kInstalledMinor);
  return platform::Fill(
      kPartialImage, language,
      {CP04::DeviceName(), platform::In(read_this_version ? kRunReinstall : kRunAgain, language)});
}
