#pragma once
// The loader's line rates: the divisor code command 158 takes for each.

#include <cstdint>

namespace link_rates {

struct BaudDivisor {
  std::int32_t rate;
  std::uint32_t code;
};

inline constexpr BaudDivisor kBaudDivisors[] = {{4800, 255},  {14400, 86}, {19200, 64},
                                                {38400, 32},  {56000, 21}, {57600, 20},
                                                {115200, 10}, {128000, 9}, {256000, 4}};
// The loader's own rate, which it starts at; every other rate asks for it too.
inline constexpr BaudDivisor kDefaultDivisor = {9600, 129};

inline constexpr BaudDivisor DivisorFor(std::int32_t rate) {
  for (const BaudDivisor& candidate : kBaudDivisors) {
    if (candidate.rate == rate) return candidate;
  }
  return kDefaultDivisor;
}

}  // namespace link_rates
