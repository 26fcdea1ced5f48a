#include "update/attempt_report.h"

#include <cstdio>

#include "link/result_names.h"
#include "update/firmware_images.h"
#include "update/outcome_table.h"

std::string FailureLine(const AttemptEnd& end) {
  return Describe(end.operation) + ": " + DescribeResult(end.link_result);
}

std::string MismatchLine(const VerifyMismatch& mismatch) {
  char text[64];
  std::snprintf(text, sizeof text, "data byte %d: wrote 0x%02X, read 0x%02X", mismatch.address,
                static_cast<unsigned>(mismatch.expected), static_cast<unsigned>(mismatch.read));
  return text;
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

std::string PartialImageLine(const AttemptEnd& end) {
  const DeviceReading& before = end.device;
  const bool read_this_version =
      before.version_major == static_cast<std::uint32_t>(kInstalledMajor) &&
      before.version_minor == static_cast<std::uint32_t>(kInstalledMinor);
  return std::string("The update was cut short during programming: the ") + CP04::DeviceName() +
         " now holds a partial image and must be updated again" +
         (read_this_version ? ": run the update again with --reinstall, as the device may still "
                              "read version 3.5."
                            : ": run the update again.");
}
