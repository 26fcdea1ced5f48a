// The row decoder on rows written by hand from the Intel HEX format: which
// memory each record reaches with which values, and the bytes a row may not
// write.
#include "update/row_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

// Found by GoogleTest beside RowWrite, for the failures' messages.
void PrintTo(const RowWrite& write, std::ostream* out);
void PrintTo(const RowWrite& write, std::ostream* out) {
  *out << (write.memory == RowWrite::Memory::Program ? "program " : "data ") << write.address << "="
       << write.value;
}

namespace {

using Row = std::array<char, kImageRowSize>;

DecodedRow Decode(const std::string& text) {
  Row row{};
  std::memcpy(row.data(), text.data(), std::min(text.size(), row.size()));
  return DecodeRow(row);
}

std::vector<RowWrite> Writes(const DecodedRow& row) {
  return {row.writes.begin(), row.writes.begin() + static_cast<std::ptrdiff_t>(row.write_count)};
}

constexpr auto kProgram = RowWrite::Memory::Program;
constexpr auto kData = RowWrite::Memory::Data;

TEST(RowDecoderTest, EachRecordReachesItsMemory) {
  const struct {
    const char* label;
    const char* row;
    RowKind kind;
    std::vector<RowWrite> writes;
    bool refused;
  } cases[] = {
      // Byte address 0x0060 is word 48, the first the loader takes; words are low byte first.
      {"program words",
       ":04006000AB12CD3400",
       RowKind::Data,
       {{kProgram, 48, 0x12AB}, {kProgram, 49, 0x34CD}},
       false},
      {"below the program space", ":02005E00FFFF00", RowKind::Data, {}, false},
      // Word 8192 on is neither program memory nor (below 8448) data memory.
      {"between the memories", ":02400000FFFF00", RowKind::Data, {}, false},
      // A row that starts in the program space keeps its words past its end:
      // the link refuses them, as everything beyond its limit.
      {"running past the program space",
       ":063FFC00010002000300",
       RowKind::Data,
       {{kProgram, 8190, 1}, {kProgram, 8191, 2}, {kProgram, 8192, 3}},
       false},
      // Word 8448 is data byte 0; each word's low byte is the byte.
      {"data bytes", ":04420000070008000000", RowKind::Data, {{kData, 0, 7}, {kData, 1, 8}}, false},
      // Data bytes 118 and 119 go out, 120 (the serial number) is refused.
      {"up to the serial number",
       ":0642EC00010002000300",
       RowKind::Data,
       {{kData, 118, 1}, {kData, 119, 2}},
       true},
      {"the version stamp", ":0242FC00030000", RowKind::Data, {}, true},
      // Byte 256 would wrap onto byte 0 of the EEPROM.
      {"beyond the data memory", ":02440000010000", RowKind::Data, {}, true},
      {"end record", ":00000001FF", RowKind::End, {}, false},
      {"extended address", ":020000040000FA", RowKind::ExtendedAddress, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const DecodedRow decoded = Decode(c.row);
    EXPECT_EQ(decoded.kind, c.kind);
    EXPECT_EQ(Writes(decoded), c.writes);
    EXPECT_EQ(decoded.refused, c.refused);
  }
}

// A byte count beyond what a row can hold is cut to the row's whole words.
TEST(RowDecoderTest, ACountLargerThanTheRowIsCutToItsWords) {
  EXPECT_EQ(Decode(":FE006000").write_count, kMaxWordsInRow);
}

}  // namespace
