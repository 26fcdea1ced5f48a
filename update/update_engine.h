#pragma once
// One update of one device, on a link it is given: the power-on wait, the
// device check, programming and the end of the session, in their order and
// at their pace. Its drivers (the window's timer, the terminal, --info, each
// port of a batch) call Step whenever the pace the last step asked for has
// passed, and listeners hear how it goes; the engine has no timer, no
// thread and no screen. What the attempt read, and how it ended, stay with
// the engine until the next attempt begins.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/Com_p04.h"
#include "platform/clock.h"
#include "update/firmware_images.h"
#include "update/outcome.h"
#include "update/update_listener.h"
#include "update/update_options.h"

// What the engine is to do with a device, and how its session ends.
struct EnginePlan {
  enum class Scope {
    Update,   // wait, check, program and stamp
    Inspect,  // wait, then read every item of the check, also past a refusal; write nothing
  };
  Scope scope = Scope::Update;
  // An updated device's loader is told to leave at once; the window leaves
  // that to the answer on its result screen (EndSession).
  bool end_session_after_update = true;
  // The power-on wait goes on, a wake-up every kPowerOnTickMs, until a
  // device answers or the driver cuts it short, rather than ending after
  // kPowerOnTicks: a station waits so for each next device.
  bool wait_without_limit = false;
  // What stood in the way of a power-on wait on port: error is the system's
  // code when the port would not open, 0 when it opened; may be empty.
  std::function<std::string(std::int32_t port, std::uint32_t error)> port_advice{};
  // The image a variant is sent, null for a variant none fits: the
  // program's own unless another is given (a test's small images).
  std::function<const ImageRow*(std::int32_t variant)> image_for_variant{};
};

// When the driver is to step the engine again.
struct Pace {
  bool ended = false;         // the attempt is over (Ending()): no step follows
  std::uint32_t next_ms = 0;  // from the start of the step just made; 0: at once
};

class UpdateEngine {
 public:
  UpdateEngine(CP04& link, platform::Clock& clock, const UpdateOptions& options,
               EnginePlan plan = {});
  UpdateEngine(const UpdateEngine&) = delete;
  UpdateEngine& operator=(const UpdateEngine&) = delete;

  // Told of every attempt from now on, in the order added.
  void AddListener(UpdateListener& listener) { listeners_.push_back(&listener); }

  // A new attempt on port (the link is set to it): nothing read, no ending,
  // the power-on wait from its start. A port that cannot be opened ends it
  // at once when the options say so, since waiting cannot change that.
  Pace BeginAttempt(std::int32_t port);
  // The next piece of the attempt: a wake-up attempt, a stage of the check,
  // an image row (a slice of rows back to back at a faster rate), with
  // --verify a slice of the read-back.
  Pace Step();
  // Ends an attempt under way as cut short; the link is left as it is.
  void CutShort();
  // The loader back at the line's first rate and told to leave, and the
  // port closed, as far as the link still holds them.
  void EndSession();

  bool Underway() const { return phase_ != Phase::Idle && phase_ != Phase::Over; }
  std::int32_t PowerOnTicks() const { return power_on_ticks_; }
  std::int32_t CheckStage() const { return check_stage_; }  // check_stage::
  std::int32_t NextRow() const { return next_row_; }        // from 0
  std::int32_t RowCount() const { return row_count_; }      // of Image(), its end record included
  // Programming at another rate than 9600 is done rows back to back.
  bool RowsBackToBack() const;
  const ImageRow* Image() const { return image_; }
  const DeviceReading& Reading() const { return reading_; }
  std::uint32_t LineRate() const { return line_rate_; }
  const std::optional<AttemptEnd>& Ending() const { return ending_; }

 private:
  enum class Phase { Idle, PowerOn, Check, Programming, Verifying, Over };
  using Verdict = std::optional<AttemptEnd>;  // empty: passed

  Pace PowerOnStep();
  Pace CheckStep();
  Pace InspectStep();
  Pace ProgrammingStep();
  Pace VerifyStep();
  Pace CheckPace() const;
  // Records the ending with what the attempt read and the state of the
  // link and loader, ends the session as the plan says, and tells it.
  Pace Finish(AttemptEnd end);
  template <typename Call>
  void Tell(Call call);

  Verdict OpenPort();
  Verdict CheckIdentity();
  Verdict ReadVariant();
  Verdict ReadSerialNumber();
  Verdict ReadVersion();
  Verdict StartProgramming();
  // One image row. At the end record, once the line is quiet, the version
  // stamp and the end of programming, so that the device holds the new
  // version only with the whole image, and the end is never left unsent;
  // with --verify, the read-back first (VerifyStep).
  Verdict ProgramRow(std::int32_t index);
  // The stamp, read back with --verify, then the end of programming: how
  // the attempt ends. From the stamp's acknowledgement on, the ending says
  // 3.5 whatever fails after it.
  AttemptEnd Stamp();
  // The stamp as --verify reads it back: checked digits, never a guess.
  AttemptEnd ReadStampBack();
  AttemptEnd LinkFailure() const;

  CP04& link_;
  platform::Clock& clock_;
  const UpdateOptions& options_;
  const EnginePlan plan_;
  std::vector<UpdateListener*> listeners_;

  Phase phase_ = Phase::Idle;
  std::int32_t port_ = 0;
  DeviceReading reading_;
  const ImageRow* image_ = nullptr;
  std::int32_t row_count_ = 0;
  std::int32_t power_on_ticks_ = 0;
  std::int32_t check_stage_ = check_stage::kIdentity;
  std::int32_t next_row_ = 0;
  std::uint32_t line_rate_ = 0;  // programming's, 0 until it starts
  // What the image wrote to each data byte, -1 where it wrote nothing: what
  // --verify reads back, from verify_next_ on.
  std::array<std::int16_t, 256> written_data_{};
  std::int32_t verify_next_ = 0;
  std::int32_t data_bytes_verified_ = 0;
  StampState stamp_ = StampState::NotSent;
  std::int32_t words_written_ = 0;  // program words acknowledged
  std::int32_t words_total_ = 0;    // of image_
  Verdict first_refusal_;           // Inspect: the verdict, once everything is read
  std::optional<AttemptEnd> ending_;
};
