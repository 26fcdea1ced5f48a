/*
 * Turns one fixed-size image row into the writes it asks of the device. The byte count, address
 * and record type are read at fixed character offsets, and end and extended-address records return
 * at once. Other rows yield program words or data bytes, depending on where their word address
 * falls; a row in neither range yields no writes.
 */
#include "update/row_decoder.h"

#include "link/Com_p04.h"
#include "link/loader_map.h"

namespace {

constexpr std::int32_t kEndRecord = 0x01;
constexpr std::int32_t kExtendedAddressRecord = 0x04;

// The value of the hexadecimal pair starting at row[at].
std::int32_t PairAt(std::span<const char, kImageRowSize> row, std::size_t at) {
  return CP04::HexPairValue(static_cast<unsigned char>(row[at]),
                            static_cast<unsigned char>(row[at + 1]));
}

}  // namespace

DecodedRow DecodeRow(std::span<const char, kImageRowSize> row) {
  DecodedRow decoded;
  // The count is in bytes and each word takes two, so 0x10 (16 bytes) gives 8 words.
  std::int32_t words = PairAt(row, 1) / 2;
  // HEX addresses count bytes, so byte address 0x0040 becomes word 32.
  const std::int32_t address = (PairAt(row, 3) * 256 + PairAt(row, 5)) / 2;
  const std::int32_t type = PairAt(row, 7);
  // Capping the count keeps both the writes array and every pair read inside the row.
  if (words > static_cast<std::int32_t>(kMaxWordsInRow)) words = kMaxWordsInRow;

  if (type == kEndRecord) {
    decoded.kind = RowKind::End;
    return decoded;
  }
  if (type == kExtendedAddressRecord) {
    decoded.kind = RowKind::ExtendedAddress;
    return decoded;
  }
  const auto low_byte = [row](std::int32_t k) {
    return PairAt(row, 9 + 4 * static_cast<std::size_t>(k));
  };
  const auto add = [&decoded](RowWrite::Memory memory, std::int32_t at, std::int32_t value) {
    decoded.writes[decoded.write_count++] =
        RowWrite{memory, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(value)};
  };
  if (address >= static_cast<std::int32_t>(loader::kFirstProgramWord) &&
      address < static_cast<std::int32_t>(loader::kProgramMemoryEnd)) {
    for (std::int32_t k = 0; k < words; ++k) {
      // The low byte comes first in each four-character word.
      const std::int32_t high_byte = PairAt(row, 11 + 4 * static_cast<std::size_t>(k));
      add(RowWrite::Memory::Program, address + k, low_byte(k) + 256 * high_byte);
    }
  } else if (address >= loader::kDataMemoryRowAddress) {
    for (std::int32_t k = 0; k < words; ++k) {
      const std::int32_t data_address = address - loader::kDataMemoryRowAddress + k;
      if (data_address >= loader::kDataMemorySize || loader::IsIdentityByte(data_address)) {
        // The writes already added stay; the caller sends them before acting on the refusal.
        decoded.refused = true;
        break;
      }
      add(RowWrite::Memory::Data, data_address, low_byte(k));
    }
  }
  return decoded;
}
