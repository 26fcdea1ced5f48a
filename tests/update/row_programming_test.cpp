// Row programming on small images of our own, given to the engine in place
// of the variant's: which memory each record reaches, what the link
// refuses, and rows that are not what they should be.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testkit/engine_run.h"
#include "update/firmware_images.h"

namespace {

using Row = std::array<char, kImageRowSize>;

// Text longer than the row is cut, which then leaves no terminating NUL; shorter text is
// zero-padded.
Row MakeRow(const std::string& text) {
  Row row{};
  std::memcpy(row.data(), text.data(), std::min(text.size(), row.size()));
  return row;
}

const char* const kEnd = ":00000001FF";

// check inspects the simulated device once the run has ended.
struct RowCase {
  std::string label;
  std::vector<std::string> rows;
  bool fails;  // ends as a transmission failure rather than updated
  std::function<void(const sim::LoaderDevice&)> check;
};

// Lets GoogleTest print a case by its label instead of its bytes.
void PrintTo(const RowCase& c, std::ostream* out) {
  *out << c.label;
}

// Labels become test names, so each must be a unique identifier.
std::string CaseName(const ::testing::TestParamInfo<RowCase>& tested) {
  return tested.param.label;
}

class RowProgrammingTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowProgrammingTest, WritesWhatTheRowsSay) {
  const RowCase& c = GetParam();
  std::vector<Row> rows;
  for (const std::string& text : c.rows) rows.push_back(MakeRow(text));
  // An all-zero row marks the image's end, as it does in the built-in tables.
  rows.push_back(Row{});  // the image's end
  // Every variant gets the test's own rows; the lambda refers to rows, which stays alive through
  // Drive, and the cast treats each Row as one ImageRow.
  kst_test::EngineRun run({}, EnginePlan{.image_for_variant = [&rows](std::int32_t) {
                            return reinterpret_cast<const ImageRow*>(rows.data());
                          }});
  run.Drive();
  // A run must report exactly one ending.
  ASSERT_EQ(run.heard.endings.size(), 1U);
  EXPECT_EQ(run.heard.endings[0], c.fails ? Outcome::LinkFailure : Outcome::Updated);
  c.check(run.device);
}

std::uint16_t Word(const sim::LoaderDevice& d, std::size_t address) {
  return d.program()[address];
}

INSTANTIATE_TEST_SUITE_P(
    Records, RowProgrammingTest,
    ::testing::Values(RowCase{"BelowTheProgramRangeIsSkipped",
                              {":02005E003412", ":020060003412", kEnd},
                              false,
                              [](const auto& d) {
                                // 0x5E is word 47, below the loader's first word 48, so it is
                                // skipped; 0x60 is word 48 and gets 0x1234 from the bytes 34 12.
                                EXPECT_EQ(Word(d, 47), sim::kErasedWord);
                                EXPECT_EQ(Word(d, 48), 0x1234);
                              }},
                      RowCase{"PastTheLinksRangeFailsAfterFourWords",
                              {":103778000100020003000400050006000700080000", kEnd},
                              true,
                              [](const auto& d) {
                                // 0x3778 is byte 14200, which is word 7100; of the eight words 1
                                // to 8, only the first four are stored, and word 7104 stays
                                // erased.
                                for (std::size_t k = 0; k < 4; ++k)
                                  EXPECT_EQ(Word(d, 7100 + k), k + 1);
                                EXPECT_EQ(Word(d, 7104), sim::kErasedWord);
                                EXPECT_EQ(d.data()[127], 4);  // still 3.4: no stamp
                              }},
                      RowCase{"BetweenTheMemoriesIsSkippedThenDataMemory",
                              {":0240000011AA", ":0241FE0022BB", ":044200007701880200", kEnd},
                              false,
                              [](const auto& d) {
                                // 0x4000 and 0x41FE are words 8192 and 8447, both between the
                                // memories; the word 8192 would fall on modulo the program size
                                // stays erased. 0x4200 brings data bytes 0 and 1, which take the
                                // low bytes 0x77 and 0x88.
                                EXPECT_EQ(Word(d, 8192 % sim::kProgramWords), sim::kErasedWord);
                                EXPECT_EQ(d.data()[0], 0x77);
                                EXPECT_EQ(d.data()[1], 0x88);
                                EXPECT_EQ(d.data()[2], sim::kErasedByte);
                              }},
                      RowCase{"TypeFourIsIgnoredTypeTwoIsData",
                              {":02006004AAAA", ":020062021111", kEnd},
                              false,
                              [](const auto& d) {
                                // The type-04 record at word 48 is skipped, while the type-02
                                // record at 0x62, word 49, is written like data.
                                EXPECT_EQ(Word(d, 48), sim::kErasedWord);
                                EXPECT_EQ(Word(d, 49), 0x1111);
                              }},
                      RowCase{"AnOddByteCountLosesItsLastByte",
                              {":0300640022114400", kEnd},
                              false,
                              [](const auto& d) {
                                // 0x64 is word 50; the bytes 22 11 form 0x1122, and the third byte
                                // 44 is dropped, so word 51 stays erased.
                                EXPECT_EQ(Word(d, 50), 0x1122);
                                EXPECT_EQ(Word(d, 51), sim::kErasedWord);
                              }},
                      RowCase{"NoEndRecordIsAFailureNotAFinishedUpdate",
                              {":020060003412", ":020062007856"},
                              true,
                              [](const auto& d) {
                                // The rows before the missing end are still written, yet the run
                                // fails and the version is not stamped.
                                EXPECT_EQ(Word(d, 49), 0x5678);
                                EXPECT_EQ(d.data()[127], 4);  // still 3.4: no stamp
                              }},
                      RowCase{"AByteCountLargerThanTheRowReadsNoFurther",
                              // Eleven whole words fill the row; the count claims 127.
                              {":FF006000"
                               "01000100010001000100010001000100010001000100",
                               kEnd},
                              false,
                              [](const auto& d) {
                                // Words 48 to 58 get the eleven words, and word 59 is left erased.
                                for (std::size_t k = 0; k < 11; ++k) EXPECT_EQ(Word(d, 48 + k), 1);
                                EXPECT_EQ(Word(d, 59), sim::kErasedWord);
                              }},
                      RowCase{"SerialNumberBytesAreRefused",
                              {":0442EC0055006600", ":0442F000AA00BB00", kEnd},
                              true,
                              [](const auto& d) {
                                // 0x42EC is word 8566, which is data byte 118; the second row, at
                                // 0x42F0, starts at byte 120 and is refused.
                                EXPECT_EQ(d.data()[118], 0x55);  // the bytes before are written
                                EXPECT_EQ(d.data()[119], 0x66);
                                // The default device stores its serial number low byte first, in
                                // bytes 120 to 123.
                                const std::uint32_t serial = sim::DeviceConfig{}.serial_number;
                                for (std::size_t k = 0; k < 4;
                                     ++k)  // the serial number is untouched
                                  EXPECT_EQ(d.data()[120 + k], (serial >> (8 * k)) & 0xFF);
                              }},
                      RowCase{"VersionBytesAreRefused",
                              {":0442FC0003000500", kEnd},
                              true,
                              [](const auto& d) {
                                EXPECT_EQ(d.data()[127], 4);  // still 3.4: no stamp
                              }},
                      RowCase{"DataBeyondTheDataMemoryIsRefused",
                              {":044400001100220000", kEnd},
                              true,
                              [](const auto& d) {
                                EXPECT_EQ(d.data()[120], 0x4E);  // the serial number is untouched
                                EXPECT_EQ(d.data()[127], 4);     // still 3.4: no stamp
                              }}),
    CaseName);

// A row writing one data byte, 0x5A, at data_address (one word, whose low
// byte is the data).
std::string OneDataByte(std::size_t data_address) {
  char row[24];
  // The address field is the byte address 2 × (8448 + n); n = 120 gives 0x42F0.
  std::snprintf(row, sizeof row, ":02%04zX005A00", 2 * (8448 + data_address));
  return row;
}

// Each byte of the serial number and the version stamp refused on its own,
// the device's own value kept; the bytes beside them written.
std::vector<RowCase> DataByteCases() {
  // Bytes 120–123 and 126–127 are refused, while the neighbours 119, 124, 125 and 128 are written.
  const std::pair<std::size_t, bool> bytes[] = {
      {119, false}, {120, true},  {121, true}, {122, true}, {123, true},
      {124, false}, {125, false}, {126, true}, {127, true}, {128, false}};
  std::vector<RowCase> cases;
  for (const auto& [address, refused] : bytes) {
    cases.push_back(
        RowCase{"DataByte" + std::to_string(address) + (refused ? "IsRefused" : "IsWritten"),
                {OneDataByte(address), kEnd},
                refused,
                [address = address, refused = refused](const sim::LoaderDevice& d) {
                  // A fresh default device supplies the value a refused byte must keep.
                  const sim::LoaderDevice fresh(sim::DeviceConfig{});
                  EXPECT_EQ(d.data()[address], refused ? fresh.data()[address] : 0x5A);
                }});
  }
  return cases;
}

// Runs the same test a second time, over the per-byte cases built above.
INSTANTIATE_TEST_SUITE_P(GuardedBytes, RowProgrammingTest, ::testing::ValuesIn(DataByteCases()),
                         CaseName);

}  // namespace
