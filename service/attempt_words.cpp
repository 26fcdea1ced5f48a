/*
 * Words for an attempt's end and for its serial number.
 */
#include "service/attempt_words.h"

#include <cstdio>

#include "link/result_names.h"
#include "wizard/outcome_table.h"

std::string AttemptWords(const AttemptEnd& end) {
  std::string text = OutcomeWords(end.outcome);
  // Only a link failure or a refused port adds the operation and the link's result.
  if (end.outcome == Outcome::LinkFailure || end.PortRefused())
    text += ": " + Describe(end.operation) + ": " + DescribeResult(end.link_result);
  return text;
}

std::string SerialNumberText(const std::optional<std::uint32_t>& serial) {
  if (!serial) return {};
  char text[16];
  // A serial of 1234 gives 0000001234.
  std::snprintf(text, sizeof text, "%010lu", static_cast<unsigned long>(*serial));
  return text;
}
