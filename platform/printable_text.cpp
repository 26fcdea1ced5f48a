/*
 * Copies bytes 0x20 to 0x7E unchanged and writes every other byte as four characters, so 0x1B
 * becomes \x1B.
 */
#include "platform/printable_text.h"

#include <cstdio>

std::string PrintableText(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      printable += c;
    } else {
      char escaped[8];
      // An unsigned char always gives exactly two hex digits, so the text fits the buffer.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      printable += escaped;
    }
  }
  return printable;
}
