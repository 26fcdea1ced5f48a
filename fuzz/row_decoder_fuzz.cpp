// The row decoder fed any image row, in a buffer of exactly one row's
// kImageRowSize bytes so that the sanitizer catches a read past it.
// Whatever the row says, its program words start within 48..8191 (a row
// that starts near the end may run past it: the link refuses what lies
// beyond its limit), a data byte goes only to 0..255 and never to the
// serial number or the version stamp, and the end and extended-address
// records write nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "link/loader_map.h"
#include "update/row_decoder.h"

using kst_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto row = std::make_unique<char[]>(kImageRowSize);  // zero-filled, as an image row ends
  const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(kImageRowSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) row[i] = static_cast<char>(bytes[i]);

  const DecodedRow decoded =
      DecodeRow(std::span<const char, kImageRowSize>(row.get(), kImageRowSize));
  Require(decoded.write_count <= kMaxWordsInRow, "at most a row's words");
  if (decoded.kind != RowKind::Data)
    Require(decoded.write_count == 0 && !decoded.refused, "end and address records write nothing");
  for (std::size_t k = 0; k < decoded.write_count; ++k) {
    const RowWrite& write = decoded.writes[k];
    if (write.memory == RowWrite::Memory::Program) {
      Require(write.address >= loader::kFirstProgramWord &&
                  decoded.writes[0].address < loader::kProgramMemoryEnd &&
                  write.address < loader::kProgramMemoryEnd + kMaxWordsInRow,
              "program words from within 48..8191");
    } else {
      Require(write.address < static_cast<std::uint32_t>(loader::kDataMemorySize),
              "data byte within 0..255");
      Require(!loader::IsIdentityByte(static_cast<std::int32_t>(write.address)),
              "the serial number and the version stamp untouched");
    }
  }
  return 0;
}
