#pragma once
// The program's texts are Windows-1252 byte strings (the components hold
// them so); toolkits and terminals speak UTF-8. The form library's backends
// convert at their edge with the functions; texts written in the source turn
// into Windows-1252 at compile time with the _cp1252 literal.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view text);

namespace cp1252 {

// Code points of bytes 0x80 to 0x9F; 0 marks the five bytes Windows-1252
// leaves undefined.
inline constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte holding code point cp, or -1 when Windows-1252 has none.
constexpr int ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;  // 0: malformed
};

// The UTF-8 sequence starting at text[at]. Truncated, overlong and stray
// continuation bytes, surrogates and values past U+10FFFF are malformed.
constexpr Decoded DecodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || at + length > text.size()) return {};
  char32_t cp = length == 1 ? lead : lead & (0x7FU >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (next & 0x3FU);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

// A string literal as a template argument.
template <std::size_t N>
struct Literal {
  char text[N];
  consteval Literal(const char (&literal)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
};

// Deliberately never defined: reaching a call during constant evaluation
// stops the build, naming the fault.
void CharacterWithoutWindows1252Byte();
void MalformedUtf8InText();

// The literal's UTF-8 text in Windows-1252, zero-terminated, padded with zeros.
template <std::size_t N>
consteval std::array<char, N> Convert(const Literal<N>& literal) {
  const std::string_view text(literal.text, N - 1);
  std::array<char, N> out{};
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded decoded = DecodeUtf8(text, at);
    if (decoded.length == 0) MalformedUtf8InText();
    const int byte = ByteOf(decoded.code_point);
    if (byte < 0) CharacterWithoutWindows1252Byte();
    out[used++] = static_cast<char>(byte);
    at += decoded.length;
  }
  return out;
}

template <Literal S>
inline constexpr auto kConverted = Convert(S);

}  // namespace cp1252

// "Précédent"_cp1252: the text, written in UTF-8, as a constant Windows-1252
// C string made at compile time. A character that Windows-1252 cannot hold
// does not compile.
template <cp1252::Literal S>
consteval const char* operator""_cp1252() {
  return cp1252::kConverted<S>.data();
}

}  // namespace text
