/*
 * Estimates a lower bound on programming time from an image's rows. Decode reads each row's byte
 * count, address and type from fixed hex positions, in words. RowWork prices one row by where it
 * writes, and TickedFloor lays such works out on a fixed tick to give the earliest finishing time.
 */
#include "bench/floors.h"

#include <algorithm>
#include <cmath>

namespace bench {
namespace {

int HexPair(const char* at) {
  // Expects uppercase hex digits.
  const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  return digit(at[0]) * 16 + digit(at[1]);
}

struct Record {
  int words;
  int address;  // in words
  int type;
};

Record Decode(const char* row) {
  // A count of 16 bytes gives 8 words, and a byte address of 96 gives word 48.
  return {HexPair(row + 1) / 2, (HexPair(row + 3) * 256 + HexPair(row + 5)) / 2, HexPair(row + 7)};
}

bool ToProgramMemory(const Record& r) {
  return r.type != 1 && r.type != 4 && r.address >= 48 && r.address < 8192;
}

}  // namespace

Seconds RowWork(const char* row, Seconds turnaround, Seconds byte_time) {
  const auto [words, address, type] = Decode(row);
  const Seconds data_byte =
      std::max<Seconds>(std::chrono::milliseconds(10), 6 * byte_time + turnaround);
  if (type == 1) return 2 * data_byte;  // the version stamp
  if (type == 4) return Seconds(0);
  // Same example: 12 ms per word, so 8 words take 96 ms.
  if (ToProgramMemory({words, address, type})) return words * (10 * byte_time + turnaround);
  if (address >= 8448) return words * data_byte;
  return Seconds(0);
}

Seconds RateSwitchWork(Seconds turnaround, Seconds new_byte_time) {
  return 5 * kByteTime + turnaround + 3 * new_byte_time + 2 * (turnaround + new_byte_time);
}

std::vector<const char*> ImageRows(const ImageRow* image) {
  std::vector<const char*> rows;
  // The image ends at a row whose first character is '\0'.
  for (; (*image)[0] != '\0'; ++image) rows.push_back(*image);
  return rows;
}

std::vector<bool> FirstWordsOfRows(const std::vector<const char*>& rows) {
  std::vector<bool> first;
  for (const char* row : rows) {
    const Record record = Decode(row);
    if (!ToProgramMemory(record)) continue;
    // One flag per program word, true only for the first word of each row.
    for (int k = 0; k < record.words; ++k) first.push_back(k == 0);
  }
  return first;
}

Seconds TickedFloor(const std::vector<Seconds>& works, Seconds interval) {
  Seconds due = interval;
  Seconds free{0};  // when the previous tick's work ended
  for (const Seconds work : works) {
    const Seconds start = std::max(due, free);
    free = start + work;
    // Next due is the first tick after start: interval 10 and works 3, 25, 4 start at 10, 20 and
    // 45, and end at 49.
    due += (std::floor((start - due) / interval) + 1) * interval;
  }
  return free;
}

}  // namespace bench
