#include "update/attempt_report.h"

#include <cstdio>

#include "link/result_names.h"
#include "update/outcome_table.h"

std::string FailureLine(const AttemptEnd& end) {
  return Describe(end.operation) + ": " + DescribeResult(end.link_result);
}

std::string AttemptWords(const AttemptEnd& end) {
  std::string text = OutcomeWords(end.outcome);
  if (end.outcome == Outcome::LinkFailure || end.PortRefused()) text += ": " + FailureLine(end);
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

std::string PartialImageLine() {
  return std::string("The update was cut short during programming: the ") + CP04::DeviceName() +
         " now holds a partial image and must be updated again.";
}
