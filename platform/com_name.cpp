/*
 * Reads "COMn" text into its port number, and rejects any other text.
 */
#include "platform/com_name.h"

namespace platform {

std::optional<int> ParseComName(std::string_view name, ComCase letters) {
  constexpr std::string_view kCom = "COM";
  // The length bounds allow one to three digits, and lowercase letters fold to capitals only for
  // ComCase::Any. Later checks refuse a leading zero, so "COM04" and "COM0" fail, and refuse any
  // number over 255, so "COM256" fails.
  if (name.size() <= kCom.size() || name.size() > kCom.size() + 3) return std::nullopt;
  for (std::size_t i = 0; i < kCom.size(); ++i) {
    const char c = letters == ComCase::Any && name[i] >= 'a' && name[i] <= 'z'
                       ? static_cast<char>(name[i] - 'a' + 'A')
                       : name[i];
    if (c != kCom[i]) return std::nullopt;
  }
  const std::string_view digits = name.substr(kCom.size());
  if (digits[0] == '0') return std::nullopt;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > kLastComNumber) return std::nullopt;
  return n;
}

}  // namespace platform
