/*
 * Converts between Windows-1252 byte strings and UTF-8. One direction maps each byte to a code
 * point through the header's high table and encodes it. The other decodes UTF-8 with the header's
 * decoder and looks up each code point's byte, writing '?' where there is none.
 */
#include "text/cp1252.h"

namespace text {
namespace {

char32_t CodePointOf(unsigned char byte) {
  // Bytes outside 0x80 to 0x9F are their own code point, as in Latin-1.
  if (byte >= 0x80 && byte < 0xA0) return cp1252::kHigh[byte - 0x80U];
  return byte;
}

// Three bytes are the most ever needed: every code point the table holds, and the replacement
// U+FFFD, lies below 0x10000.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const char32_t cp = CodePointOf(static_cast<unsigned char>(c));
    // The five undefined bytes map to the replacement character.
    AppendUtf8(out, cp == 0 && c != 0 ? char32_t{0xFFFD} : cp);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const cp1252::Decoded decoded = cp1252::DecodeUtf8(text, at);
    // A malformed lead gives one '?' and moves on by a single byte, so decoding picks up again at
    // the next byte.
    if (decoded.length == 0) {
      out += '?';
      ++at;
      continue;
    }
    const int byte = cp1252::ByteOf(decoded.code_point);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    at += decoded.length;
  }
  return out;
}

}  // namespace text
