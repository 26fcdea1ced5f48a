#pragma once
// What a batch of updates shows as it goes, one port a row, in one of four
// forms: on a terminal, a line per port redrawn in place; elsewhere, a plain
// line per event and port, so that a log stays readable; --json, a JSON
// object per event and port; --quiet, nothing until the end. At the end, a
// summary line per port (but with --json, whose end events say it all),
// and for each device what it now holds and what to run next. Its words are
// in the run's language; the JSON events' names and values are for
// scripts, so they stay as they are. The ports' threads call it at once:
// each call takes the lock.

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/words.h"
#include "service/receipt_columns.h"
#include "update/outcome.h"

class BatchOutput {
 public:
  enum class Form { Live, Lines, Json, Quiet };

  BatchOutput(std::ostream& out, Form form, const std::vector<int>& ports,
              std::int32_t language = platform::kEnglish);

  // index: the port's place in the batch.
  void Started(std::size_t index);
  void PowerOnWait(std::size_t index, double seconds_left);
  void DeviceAccepted(std::size_t index, const DeviceReading& reading);
  void ProgrammingStarted(std::size_t index, const ProgrammingStart& start);
  void Progress(std::size_t index, int percent, double seconds_left);
  // receipt: the attempt's, as its recorder filled it; the end event
  // takes its UUID, times and adapter from it.
  void Ended(std::size_t index, const AttemptEnd& end, double seconds, const Receipt& receipt);
  // The summary, once every port has ended.
  void Finish();

 private:
  struct Row {
    int port = 0;
    std::string serial{};  // ten digits, once read
    std::string state;
    int percent = -1;          // of the image sent, once programming has started
    double seconds_left = -1;  // of the power-on wait, or of programming
    std::string result{};      // the summary's words, once ended
    double seconds = 0;        // the whole update's, once ended
    int last_tenth = 0;        // the last tenth of the image told as a line
    std::string advice{};      // what stood in the way of a port, a line each
    std::string ending{};      // once ended: what the device holds, then what to do next
  };

  void Show(std::size_t index, const std::string& event_line);
  void Redraw();
  std::string LiveLine(const Row& row) const;
  std::string Port(const Row& row) const;
  // The advice's lines, then the ending's, each headed by the port.
  std::string Advice(const Row& row) const;

  std::mutex lock_;
  std::ostream& out_;
  const Form form_;
  const std::int32_t language_;
  std::vector<Row> rows_;
  bool drawn_ = false;
};
