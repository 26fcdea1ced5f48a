#include "simulator/replay.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "simulator/line.h"

namespace sim {

namespace {

constexpr std::uint32_t kFirstRate = 9600;  // the loader's, until a rate line says otherwise

// Milliseconds as either version writes them ("1234" or "1234.567"), in microseconds.
std::optional<std::uint64_t> Microseconds(const std::string& text) {
  std::istringstream in(text);
  double ms = -1;
  if (!(in >> ms) || !in.eof() || ms < 0) return std::nullopt;
  return static_cast<std::uint64_t>(ms * 1000.0 + 0.5);
}

template <typename T>
std::optional<T> Number(const std::string& text, int base) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ReplayScript ReadTrace(std::istream& in) {
  ReplayScript script;
  std::uint32_t rate = kFirstRate;
  std::vector<std::uint64_t> heard;  // when each host byte reached the device
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.starts_with("# kst90 trace")) {  // a new session: only the last one is played
      script.bytes.clear();
      rate = kFirstRate;
      heard.clear();
      continue;
    }
    if (line.starts_with("#")) continue;  // the program's own notes: its name, its options
    std::istringstream fields(line);
    std::string word, value, time;
    fields >> word >> value >> time;
    const auto at = Microseconds(time);
    const auto rate_value = Number<std::uint32_t>(value, 10);
    const auto byte = Number<std::uint8_t>(value, 16);
    const bool known = word == "rate"                 ? rate_value && *rate_value > 0
                       : word == "->" || word == "<-" ? byte.has_value()
                                                      : word == "purged" || word == "errors";
    if (!at || !known) {
      script.error = "line " + std::to_string(number) + ": not a trace line: " + line;
      return script;
    }
    if (word == "rate") {
      rate = *rate_value;
    } else if (word == "->") {
      // The wire carries the host's bytes one after another: each reaches
      // the device a byte time after it was written or after the one before.
      heard.push_back(std::max(heard.empty() ? 0 : heard.back(), *at) + ByteTimeUs(rate));
    } else if (word == "<-") {
      // Tied to the last host byte the device had heard when it was read,
      // which may be one inside a command still on the wire.
      const auto heard_by = std::upper_bound(heard.begin(), heard.end(), *at);
      if (heard_by == heard.begin()) {
        script.error = "line " + std::to_string(number) + ": a reply before any command";
        return script;
      }
      const auto host_byte = static_cast<std::size_t>(heard_by - heard.begin());
      script.bytes.push_back({host_byte, *at - *(heard_by - 1), *byte, rate});
    }
    // "purged" and "errors" lines tell what the program saw; neither is played.
  }
  return script;
}

}  // namespace sim
