#pragma once
// One update of one device, on a link it is given: the power-on wait, the
// device check, programming, and the end of the session. Each stage is one
// short exchange and says what came of it; the caller paces the stages (the
// wizard's timer, --info's loop), so the engine has no timer, no thread and
// no screen. What the attempt read, and how it ended, stay with the engine
// until the next attempt begins.

#include <cstdint>
#include <optional>

#include "link/Com_p04.h"
#include "update/firmware_images.h"
#include "update/outcome.h"
#include "update/update_options.h"

// What a stage came to.
enum class Stage {
  Passed,   // its work is done; the next stage may follow
  Waiting,  // the power-on wait goes on: the device has not answered yet
  Ended,    // the attempt is over: Ending() says how
};

class UpdateEngine {
 public:
  UpdateEngine(CP04& link, const UpdateOptions& options);

  // A new attempt: nothing read, no ending, the power-on wait from its start.
  void BeginAttempt();

  // The power-on wait. A port that cannot be opened ends the attempt at
  // once when the options say so (waiting cannot change that).
  Stage OpenPort();
  // One wake-up attempt of kConnectSeconds, tick n of kPowerOnTicks; the
  // last tick without an answer ends the attempt and closes the port. A
  // device that answers on the last tick is found, not timed out.
  Stage PowerOnTick();
  std::int32_t PowerOnTicks() const { return power_on_ticks_; }

  // The device check, in its order; each may also be called on its own.
  Stage CheckIdentity();
  Stage ReadVariant();  // refuses a variant no image fits; Image() is the one that fits
  Stage ReadSerialNumber();
  Stage ReadVersion();
  // Unlock, start of programming, and the line rate the options ask for:
  // the link falls back to 9600 by itself when the switch fails, and only a
  // loader it can reach at neither rate ends the attempt.
  Stage StartProgramming();

  // One image row of kImageRowSize bytes, row `number` of the image (from
  // 1); null past the image's last row, an image without its end record. At the end record,
  // the version stamp and the end of programming go out together, so the
  // device holds the new version only with the whole image, and the end is
  // never left unsent; it then ends the attempt as updated.
  Stage ProgramRow(const char* row, std::int32_t number);
  // Programming at another rate than 9600 is done rows back to back.
  bool RowsBackToBack() const;

  const ImageRow* Image() const { return image_; }
  std::int32_t Variant() const { return reading_.variant.value_or(0); }
  const DeviceReading& Reading() const { return reading_; }
  std::uint32_t LineRate() const { return line_rate_; }
  // Set once a stage has ended the attempt.
  const std::optional<AttemptEnd>& Ending() const { return ending_; }
  // end, with what the attempt read and the state of the link and the
  // loader as it ends: the record its observers are given.
  AttemptEnd Record(AttemptEnd end) const;

 private:
  Stage End(Outcome outcome);
  Stage LinkFailure();
  Stage ImageRefusal(std::int32_t code, std::int32_t row);

  CP04& link_;
  const UpdateOptions& options_;
  DeviceReading reading_;
  const ImageRow* image_ = nullptr;
  std::int32_t power_on_ticks_ = 0;
  std::int32_t power_on_result_ = kLinkOk;  // the last wake-up's
  std::uint32_t line_rate_ = 0;             // programming's, 0 until it starts
  std::optional<AttemptEnd> ending_;
};
