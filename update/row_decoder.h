#pragma once
// One image row, an Intel HEX record, decoded into what it asks of the
// device: program words, data bytes, the end of the image, or nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "update/firmware_images.h"

enum class RowKind {
  Data,             // every record type but the two below
  End,              // type 01: the image is whole; the version stamp follows
  ExtendedAddress,  // type 04: nothing to write
};

struct RowWrite {
  enum class Memory { Program, Data };
  Memory memory = Memory::Program;
  std::uint32_t address = 0;  // program word, or data byte
  std::uint32_t value = 0;    // a 14-bit word's 16 bits, or a byte
  bool operator==(const RowWrite&) const = default;
};

// Word k of a row's data spans characters 9 + 4k to 12 + 4k, so a row holds
// at most this many whole words; a larger byte count is not believed.
inline constexpr std::size_t kMaxWordsInRow = (kImageRowSize - 9) / 4;

struct DecodedRow {
  RowKind kind = RowKind::Data;
  std::array<RowWrite, kMaxWordsInRow> writes{};
  std::size_t write_count = 0;
  // After its writes, the row asks for a data byte that may not be written:
  // beyond the data memory (where the address would wrap onto the serial
  // number), or the serial number and version stamp themselves.
  bool refused = false;
};

// Any content is decoded without reading past the row's bytes.
DecodedRow DecodeRow(std::span<const char, kImageRowSize> row);
