/*
 * Turns kst90-sim's text dumps into program and data arrays, and predicts the arrays an update
 * leaves by writing an Intel HEX image into a copy. A dump taken after an update can then be
 * compared with AfterUpdate of the dump taken before.
 */
#include "bench/memories.h"

#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace bench {
namespace {

unsigned HexByte(const char* row, std::size_t at) {
  return static_cast<unsigned>(std::stoul(std::string(row + at, 2), nullptr, 16));
}

}  // namespace

std::optional<Memories> ReadDump(const fs::path& file) {
  std::ifstream in(file);
  Memories memories;
  std::size_t program = 0, data = 0;
  bool in_data = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("data memory", 0) == 0) in_data = true;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream cells(line.substr(colon + 1));
    // Cells after a line's first colon go to program memory until a line opens with data memory,
    // then to data memory. Surplus cells are dropped. A short or absent dump leaves a count low
    // and gives nullopt.
    for (unsigned value = 0; cells >> std::hex >> value;) {
      if (in_data && data < kDataBytes) memories.data[data++] = value;
      if (!in_data && program < kProgramWords) memories.program[program++] = value;
    }
  }
  if (program != kProgramWords || data != kDataBytes) return std::nullopt;
  return memories;
}

Memories AfterUpdate(Memories memories, const ImageRow* image) {
  for (const ImageRow* row = image; (*row)[0] != '\0'; ++row) {
    const char* text = *row;
    // Only type 00 data records count. The byte address halves to a word, so address 0x0060 gives
    // word 48, and each little-endian pair of bytes fills one word.
    if (HexByte(text, 7) != 0) continue;
    const unsigned count = HexByte(text, 1);
    const unsigned word = (HexByte(text, 3) << 8 | HexByte(text, 5)) / 2;
    for (unsigned k = 0; k < count / 2; ++k) {
      const unsigned low = HexByte(text, 9 + 4 * k);
      const unsigned high = HexByte(text, 11 + 4 * k);
      if (word >= 48 && word < 8192) memories.program[word + k] = low | high << 8;
      if (word >= 8448) memories.data[word - 8448 + k] = low;
    }
  }
  memories.data[126] = 3;
  memories.data[127] = 5;
  return memories;
}

}  // namespace bench
