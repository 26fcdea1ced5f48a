#include "update/update_run.h"

#include <initializer_list>

#include "update/power_on_wait.h"
#include "update/update_engine.h"

namespace {

// The wizard's timer: a tick every interval from the last, at once when
// the work of the last took longer.
class Ticks {
 public:
  explicit Ticks(platform::Clock& clock) : clock_(clock), last_(clock.GetTickCount()) {}
  void Next(std::uint32_t interval) {
    clock_.SleepSince(last_, interval);
    last_ = clock_.GetTickCount();
  }

 private:
  platform::Clock& clock_;
  std::uint32_t last_;
};

constexpr std::uint32_t kCheckTickMs = 200;
constexpr std::uint32_t kRowTickMs = 100;
constexpr std::uint32_t kBackToBackTickMs = 1;
constexpr std::uint32_t kBackToBackSliceMs = 50;

std::int32_t RowCount(const ImageRow* image) {
  std::int32_t rows = 0;
  while (image[rows][0] != '\0') ++rows;
  return rows;
}

}  // namespace

AttemptEnd RunUpdate(CP04& link, platform::Clock& clock, const UpdateOptions& options,
                     RunListener& listener, const std::function<bool()>& interrupted) {
  const auto asked_to_end = [&interrupted] { return interrupted && interrupted(); };
  UpdateEngine engine(link, options);
  engine.BeginAttempt();
  link.SetPort(options.port);
  listener.Started(AttemptStart{.port = options.port});
  const auto end = [&](const AttemptEnd& ending) {
    const AttemptEnd record = engine.Record(ending);
    // As the wizard's boxes do: the loader back at 9600 and told to leave.
    if (link.IsOpen()) link.Disconnect();
    listener.Ended(record);
    return record;
  };
  const auto ended = [&] { return end(*engine.Ending()); };
  const auto cut_short = [&] { return end(AttemptEnd{.outcome = Outcome::CutShort}); };

  Ticks ticks(clock);
  Stage stage = Stage::Waiting;
  while (stage == Stage::Waiting) {
    if (asked_to_end()) return cut_short();
    if (engine.OpenPort() == Stage::Ended) return ended();
    ticks.Next(kPowerOnTickMs);
    stage = engine.PowerOnTick();
    if (stage == Stage::Waiting)
      listener.PowerOnWait((kPowerOnTicks - engine.PowerOnTicks()) * (kPowerOnTickMs / 1000.0));
  }
  if (stage == Stage::Ended) return ended();

  // The check a tick at a time, the variant and the serial number in one.
  using Check = Stage (UpdateEngine::*)();
  for (const std::initializer_list<Check> tick :
       {std::initializer_list<Check>{&UpdateEngine::CheckIdentity},
        {&UpdateEngine::ReadVariant, &UpdateEngine::ReadSerialNumber},
        {&UpdateEngine::ReadVersion}}) {
    ticks.Next(kCheckTickMs);
    if (asked_to_end()) return cut_short();
    for (const Check check : tick) {
      if ((engine.*check)() == Stage::Ended) return ended();
    }
  }
  listener.DeviceAccepted(engine.Reading());
  ticks.Next(kCheckTickMs);
  if (asked_to_end()) return cut_short();
  if (engine.StartProgramming() == Stage::Ended) return ended();
  listener.ProgrammingStarted(
      ProgrammingStart{.asked_rate = options.programming_rate, .line_rate = engine.LineRate()});

  const ImageRow* image = engine.Image();
  const std::int32_t rows = RowCount(image);
  const bool back_to_back = engine.RowsBackToBack();
  std::int32_t next = 0;
  for (;;) {
    ticks.Next(back_to_back ? kBackToBackTickMs : kRowTickMs);
    if (asked_to_end()) return cut_short();
    const std::uint32_t slice_start = clock.GetTickCount();
    do {
      stage = engine.ProgramRow(next < rows ? image[next] : nullptr, next + 1);
      ++next;
      if (stage == Stage::Passed) listener.RowsDone(next, rows);
    } while (stage == Stage::Passed && back_to_back &&
             clock.GetTickCount() - slice_start < kBackToBackSliceMs);
    if (stage == Stage::Ended) return ended();
  }
}
