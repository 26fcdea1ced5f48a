#include "service/receipt_columns.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace {

// A JSON string's text from at (just past its opening quote) to its closing
// quote, unescaped; at is left past the closing quote. Empty when the
// string is not closed or holds an escape this writer never makes.
std::optional<std::string> ReadString(std::string_view line, std::size_t& at) {
  std::string text;
  while (at < line.size()) {
    const char c = line[at++];
    if (c == '"') return text;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (at >= line.size()) return {};
    const char escaped = line[at++];
    if (escaped == '"' || escaped == '\\' || escaped == '/') {
      text += escaped;
    } else if (escaped == 'u' && at + 4 <= line.size()) {
      // Only control characters are escaped this way.
      unsigned value = 0;
      for (int i = 0; i < 4; ++i) {
        const char h = line[at++];
        value = value * 16 + static_cast<unsigned>(h >= 'a'   ? h - 'a' + 10
                                                   : h >= 'A' ? h - 'A' + 10
                                                              : h - '0');
      }
      if (value >= 0x20) return {};
      text += static_cast<char>(value);
    } else {
      return {};
    }
  }
  return {};
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string ReceiptLine(const Receipt& receipt) {
  std::string line = "{\"receipt\":" + std::to_string(kReceiptSchema);
  for (const ReceiptColumnName& name : kReceiptColumns)
    line += ",\"" + std::string(name.key) + "\":" + JsonString(receipt[name.column]);
  return line + "}";
}

std::optional<Receipt> ParseReceiptLine(std::string_view line) {
  constexpr std::string_view kHead = "{\"receipt\":";
  // A line torn by a full disk runs into the next one: the last receipt
  // begun on the line is whole (a value never holds kHead unescaped).
  const std::size_t begun = line.rfind(kHead);
  if (begun == std::string_view::npos) return {};
  line.remove_prefix(begun);
  if (!line.starts_with(kHead) || !line.ends_with('}')) return {};
  std::size_t at = kHead.size();
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  if (at == kHead.size()) return {};
  Receipt receipt;
  while (at < line.size() && line[at] == ',') {
    ++at;
    if (at >= line.size() || line[at] != '"') return {};
    ++at;
    const std::optional<std::string> key = ReadString(line, at);
    if (!key || at + 1 >= line.size() || line[at] != ':' || line[at + 1] != '"') return {};
    at += 2;
    std::optional<std::string> value = ReadString(line, at);
    if (!value) return {};
    for (const ReceiptColumnName& name : kReceiptColumns) {
      if (*key == name.key) receipt[name.column] = std::move(*value);
    }
  }
  if (at + 1 != line.size()) return {};
  return receipt;
}

std::string NewUuid() {
  // A generator per thread, seeded from the system's entropy once: ports'
  // threads make receipts at once.
  thread_local std::mt19937_64 random = [] {
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy(), entropy(), entropy()};
    return std::mt19937_64(seed);
  }();
  const std::uint64_t high = (random() & ~0xF000ULL) | 0x4000ULL;                 // version 4
  const std::uint64_t low = (random() & ~(0xC000ULL << 48)) | (0x8000ULL << 48);  // variant 10
  char text[40];
  std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx",
                static_cast<unsigned long long>(high >> 32),
                static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                static_cast<unsigned long long>(high & 0xFFFF),
                static_cast<unsigned long long>(low >> 48),
                static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
  return text;
}
