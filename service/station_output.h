#pragma once
// What a production station shows through its shift. On a terminal, a line
// per port redrawn in place (port, state, serial number, percentage, time
// left, last result, units), a total line and a notice, with a bell and
// "remove the device" as each unit ends, "connect the next device" once it
// is gone; elsewhere, a plain line per
// event and port, or a JSON object per event (--json). Each unit is told as
// a batch of one tells its device (service/batch_output.h), so that every
// unit gets the batch's end event and receipt fields. At the end, a summary
// per port and in total. Its words are in the run's language, a failed
// unit's verdict with what the device holds and what to do with it; the
// JSON events' names and values are for scripts and stay as they are. The
// ports' threads call it at once: each call takes the lock, so that lines
// never mix.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/words.h"
#include "service/batch_output.h"
#include "service/station_tally.h"
#include "update/outcome.h"

// A summary line: name (a port, or "total"), its units by kind, repeats,
// first-pass yield, mean and slowest time, updated units per hour over
// seconds; in language.
std::string SummaryLine(const std::string& name, const UnitCount& count, double seconds,
                        std::int32_t language = platform::kEnglish);

class StationOutput {
 public:
  enum class Form { Live, Lines, Json };

  // width: the terminal's columns; the live table fits them (compact below
  // 60). screen: with Json or Lines, a terminal where the live table is
  // drawn as well (standard error while the JSON goes to a pipe); may be null.
  StationOutput(std::ostream& out, Form form, std::size_t width = 80,
                std::ostream* screen = nullptr, std::int32_t language = platform::kEnglish);
  ~StationOutput();
  StationOutput(const StationOutput&) = delete;
  StationOutput& operator=(const StationOutput&) = delete;

  // The port serves from now on, waiting for a device.
  void PortJoined(int port);
  // The port could not be opened (its adapter is gone, or another program
  // holds it): why, in words; told once until the port opens again.
  void PortUnavailable(int port, const std::string& why);
  // The port opened again: it waits for a device.
  void PortBack(int port);
  // The device of the port's last unit no longer answers: the next may come.
  void DeviceRemoved(int port);
  // No device has answered for the whole power-on wait since the last one
  // was removed: the one there (if any) is dead. Told once until one answers.
  void NotAnswering(int port);
  // A device answered: a unit begins.
  void UnitStarted(int port);
  void DeviceAccepted(int port, const DeviceReading& reading);
  void ProgrammingStarted(int port, const ProgrammingStart& start);
  void Progress(int port, int percent, double seconds_left);
  // The unit is over and counted in tally; shift_seconds so far; receipt:
  // the unit's, as its recorder filled it.
  void UnitEnded(int port, const AttemptEnd& end, double seconds, const StationTally& tally,
                 double shift_seconds, const Receipt& receipt);
  // The shift was asked to end: no new device (cut_short false), or the
  // units under way cut short.
  void ShiftEnding(bool cut_short);
  // With a receipts' server: how many receipts wait for it.
  void ReceiptsWaiting(std::size_t waiting);
  // Once every port has stopped; port_seconds: each port's time in the
  // shift; unrecorded: the units whose receipts are not in the history yet;
  // unsent: those not on the receipts' server yet, when there is one.
  void Summary(const StationTally& tally, double shift_seconds,
               const std::map<int, double>& port_seconds, std::size_t unrecorded = 0,
               std::optional<std::size_t> unsent = std::nullopt);

 private:
  enum class State {
    NextDevice,    // waiting for a device
    NoNewDevice,   // the shift is ending
    Unavailable,   // the port would not open
    RemoveDevice,  // the unit is over and its device still answers
    NotAnswering,  // bytes, or no device, where one should answer
    Checking,
    Programming,
  };
  struct Row {
    int port = 0;
    State state = State::NextDevice;
    std::string why{};  // what keeps the port from opening, while it does
    std::string serial{};
    int percent = -1;          // of the image sent, while programming
    double seconds_left = -1;  // of programming
    std::string verdict{};     // the last unit's PASS or FAIL, serial number, time and words
    int units = 0;
    std::unique_ptr<BatchOutput> unit{};  // the unit under way, told as a batch of one
  };

  Row& RowOf(int port);
  std::string Words(State state) const;
  void Line(const Row& row, const std::string& text);
  void Json(const std::string& object);
  void Redraw();
  // The port's line, then its last verdict wrapped to the width.
  std::vector<std::string> LiveLines(const Row& row) const;
  std::string TotalLine() const;

  std::mutex lock_;
  std::ostream& out_;
  const Form form_;
  std::ostream* table_;                     // where the live table is drawn; null for none
  std::vector<std::unique_ptr<Row>> rows_;  // in the order the ports joined
  StationTally tally_;                      // as the last unit left it
  std::optional<std::size_t> unsent_;       // receipts waiting for the server, when there is one
  double shift_seconds_ = 0;
  std::size_t width_;
  const std::int32_t language_;
  bool ending_ = false;  // the shift was asked to end: no port takes a new device
  std::string notice_;
  std::size_t drawn_lines_ = 0;
};
