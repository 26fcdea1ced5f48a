#pragma once
// A device's memories as kst90-sim dumps them, and what they hold once an
// image is in them, worked out from the HEX records alone.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "update/firmware_images.h"

namespace bench {

inline constexpr std::size_t kProgramWords = 8192;
inline constexpr std::size_t kDataBytes = 256;

struct Memories {
  std::array<std::uint32_t, kProgramWords> program{};
  std::array<std::uint32_t, kDataBytes> data{};
  bool operator==(const Memories&) const = default;
};

// Both memories from a kst90-sim dump; nothing when it cannot be read whole.
std::optional<Memories> ReadDump(const std::filesystem::path& file);

// What a device holding before holds once the image is in it, stamped 3.5.
Memories AfterUpdate(Memories memories, const ImageRow* image);

}  // namespace bench
