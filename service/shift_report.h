#pragma once
// A station's shift report (--report FILE), for a supervisor and an
// auditor: a CSV file with a header (station, operator, program version,
// the images' SHA-256, start), one line per unit as it ends (the receipt's
// columns, service/receipt_columns.h) and, at the end, the shift's end and
// totals; beside it, FILE.txt, a short summary to print. Each unit's line is
// on the disk as the unit ends, so a station killed mid-shift leaves its
// units in the report.

#include <cstddef>
#include <string>
#include <vector>

#include "service/receipt_columns.h"
#include "service/station_tally.h"

struct ShiftHeader {
  std::string station_id;
  std::string operator_name;
  std::string started_utc;
};

class ShiftReport {
 public:
  // Writes the header; Good() tells whether it could.
  ShiftReport(std::string path, const ShiftHeader& header);

  bool Good() const { return good_; }
  const std::string& Path() const { return path_; }

  // The unit's line; ports' threads call it at once, without a lock.
  bool Add(const Receipt& receipt);

  // The shift's end and totals, and the printable summary beside; lines:
  // the summary's lines per port and in total, as the screen shows them.
  bool Finish(const std::string& ended_utc, const UnitCount& total, double shift_seconds,
              const std::vector<std::string>& lines, std::size_t unrecorded);

  // Receipts not yet in the update history, as history lines with its
  // head, in a file beside the report; its path, empty when none was written.
  std::string SaveUnrecorded(const std::vector<Receipt>& receipts);

 private:
  std::string path_;
  ShiftHeader header_;
  bool good_ = false;
};
