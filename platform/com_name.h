#pragma once
// COM port names as the system writes them: "COM" and a number from 1 to
// 255, in decimal without a leading zero. The command line, the Linux
// naming rule and the serial layer all read names with this one parser; the
// wizard's list entries keep their own rule (TFormMj::PortNumberOf).

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kLastComNumber = 255;

enum class ComCase {
  Exact,  // "COM" in capitals, as the system names ports
  Any,    // "com4" too, as a user may type it
};

// n for "COMn", nothing for any other text.
std::optional<int> ParseComName(std::string_view name, ComCase letters = ComCase::Exact);

}  // namespace platform
