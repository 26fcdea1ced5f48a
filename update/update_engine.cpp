#include "update/update_engine.h"

#include <span>

#include "link/loader_map.h"
#include "link/result_names.h"
#include "update/device_check.h"
#include "update/pace.h"
#include "update/row_decoder.h"

namespace {

std::int32_t CountRows(const ImageRow* image) {
  std::int32_t rows = 0;
  while (image[rows][0] != '\0') ++rows;
  return rows;
}

std::int32_t CountProgramWords(const ImageRow* image, std::int32_t rows) {
  std::int32_t words = 0;
  for (std::int32_t index = 0; index < rows; ++index) {
    const DecodedRow decoded =
        DecodeRow(std::span<const char, kImageRowSize>(image[index], kImageRowSize));
    for (std::size_t k = 0; k < decoded.write_count; ++k)
      words += decoded.writes[k].memory == RowWrite::Memory::Program ? 1 : 0;
  }
  return words;
}

}  // namespace

UpdateEngine::UpdateEngine(CP04& link, platform::Clock& clock, const UpdateOptions& options,
                           EnginePlan plan)
    : link_(link), clock_(clock), options_(options), plan_(std::move(plan)) {}

template <typename Call>
void UpdateEngine::Tell(Call call) {
  for (UpdateListener* listener : listeners_) call(*listener);
}

Pace UpdateEngine::BeginAttempt(std::int32_t port) {
  phase_ = Phase::PowerOn;
  port_ = port;
  reading_ = {};
  image_ = nullptr;
  row_count_ = 0;
  power_on_ticks_ = 0;
  check_stage_ = check_stage::kIdentity;
  next_row_ = 0;
  line_rate_ = 0;
  written_data_.fill(-1);
  verify_next_ = 0;
  data_bytes_verified_ = 0;
  stamp_ = StampState::NotSent;
  words_written_ = 0;
  words_total_ = 0;
  first_refusal_.reset();
  ending_.reset();
  link_.SetPort(port);
  link_.SetCommandWrites(options_.whole_commands ? CommandWrites::Whole
                                                 : CommandWrites::ByteByByte);
  Tell([&](UpdateListener& l) { l.Started(AttemptStart{.port = port}); });
  if (Verdict refused = OpenPort()) return Finish(*refused);
  return Pace{.next_ms = kPowerOnTickMs};
}

Pace UpdateEngine::Step() {
  switch (phase_) {
    case Phase::PowerOn:
      return PowerOnStep();
    case Phase::Check:
      return plan_.scope == EnginePlan::Scope::Inspect ? InspectStep() : CheckStep();
    case Phase::Programming:
      return ProgrammingStep();
    case Phase::Verifying:
      return VerifyStep();
    case Phase::Idle:
    case Phase::Over:
      break;
  }
  return Pace{.ended = true};
}

void UpdateEngine::CutShort() {
  if (Underway()) Finish(AttemptEnd{.outcome = Outcome::CutShort});
}

void UpdateEngine::EndSession() {
  if (!link_.IsOpen()) return;
  // A leave that fails (the adapter pulled out) leaves the port open on a
  // dead handle; closed here, the next attempt opens it anew once it is back.
  if (link_.Disconnect() != kLinkOk) link_.Close();
}

Pace UpdateEngine::Finish(AttemptEnd end) {
  phase_ = Phase::Over;
  end.device = reading_;
  end.line_rate = line_rate_;
  end.port_rate = link_.IsOpen() ? link_.GetSettings().BaudRate : 0;
  end.loader_state = link_.GetLoaderState();
  end.data_bytes_verified = data_bytes_verified_;
  end.stamp = stamp_;
  end.words_written = words_written_;
  end.words_total = words_total_;
  // An acknowledged stamp is on the device, whatever failed after it.
  if (!end.version_after && (stamp_ == StampState::Acknowledged || stamp_ == StampState::ReadBack))
    end.version_after = VersionAfter{
        .major = kInstalledMajor, .minor = kInstalledMinor, .read = stamp_ == StampState::ReadBack};
  if (end.outcome == Outcome::PowerOnTimeout && plan_.port_advice) {
    // A port that opened may still be read by another program: the system is asked then too.
    end.port_advice = plan_.port_advice(port_, end.AdviceError());
  }
  ending_ = end;
  // A cut-short attempt's link is its driver's to end; an updated device's,
  // when the plan leaves it open, the window's result screen's.
  const bool keep_session = end.outcome == Outcome::CutShort ||
                            (end.outcome == Outcome::Updated && !plan_.end_session_after_update);
  if (!keep_session) EndSession();
  Tell([&](UpdateListener& l) { l.Ended(*ending_); });
  return Pace{.ended = true};
}

AttemptEnd UpdateEngine::LinkFailure() const {
  return AttemptEnd{.outcome = Outcome::LinkFailure,
                    .link_result = link_.LastResult(),
                    .operation = link_.Operation()};
}

Pace UpdateEngine::CheckPace() const {
  // --info reads the device as fast as it answers: it has no screen to show between readings.
  return Pace{.next_ms = plan_.scope == EnginePlan::Scope::Inspect ? 0 : kCheckTickMs};
}

// The power-on wait.

UpdateEngine::Verdict UpdateEngine::OpenPort() {
  if (!options_.end_wait_on_port_failure || link_.IsOpen()) return std::nullopt;
  const std::int32_t code = link_.Open();
  if (code == kLinkOk) return std::nullopt;
  link_.Close();
  return AttemptEnd{
      .outcome = Outcome::PowerOnTimeout, .link_result = code, .operation = {"Connect", 0}};
}

Pace UpdateEngine::PowerOnStep() {
  if (Verdict refused = OpenPort()) return Finish(*refused);
  const std::int32_t result = link_.Connect(kConnectSeconds);
  ++power_on_ticks_;
  const bool answered = result == kLinkOk;
  Tell([&](UpdateListener& l) { l.PowerOnTick(power_on_ticks_, answered); });
  // A device that answers on the last tick is found, not timed out.
  if (answered) {
    phase_ = Phase::Check;
    return CheckPace();
  }
  if (plan_.wait_without_limit || power_on_ticks_ < kPowerOnTicks)
    return Pace{.next_ms = kPowerOnTickMs};
  // Closed before the record, which then names no line rate: the device never answered.
  link_.Close();
  return Finish(AttemptEnd{
      .outcome = Outcome::PowerOnTimeout, .link_result = result, .operation = {"Connect", 0}});
}

// The device check.

UpdateEngine::Verdict UpdateEngine::CheckIdentity() {
  char identity[4] = {};
  const std::int32_t code = link_.CheckIdentity(identity);
  if (code == kLinkOk || code == kLinkWrongIdentity) reading_.identity = identity;
  if (code == kLinkOk) return std::nullopt;
  return code == kLinkWrongIdentity ? AttemptEnd{.outcome = Outcome::WrongDevice} : LinkFailure();
}

UpdateEngine::Verdict UpdateEngine::ReadVariant() {
  std::int32_t variant = 0;
  if (link_.ReadVariant(variant) != kLinkOk) return LinkFailure();
  reading_.variant = variant;
  image_ = plan_.image_for_variant ? plan_.image_for_variant(variant) : ImageForVariant(variant);
  if (image_ == nullptr) return AttemptEnd{.outcome = Outcome::WrongVariant};
  row_count_ = CountRows(image_);
  words_total_ = CountProgramWords(image_, row_count_);
  return std::nullopt;
}

UpdateEngine::Verdict UpdateEngine::ReadSerialNumber() {
  std::uint32_t serial = 0;
  if (link_.ReadSerialNumber(serial) != kLinkOk) return LinkFailure();
  reading_.serial_number = serial;
  if (SerialNumberAccepted(serial)) return std::nullopt;
  return AttemptEnd{.outcome = Outcome::SerialNumber};
}

UpdateEngine::Verdict UpdateEngine::ReadVersion() {
  unsigned major = 0;
  unsigned minor = 0;
  if (link_.ReadVersion(major, minor) != kLinkOk) return LinkFailure();
  reading_.version_major = major;
  reading_.version_minor = minor;
  if (const auto refusal = VersionRefusal(major, minor, options_.reinstall))
    return AttemptEnd{.outcome = *refusal};
  return std::nullopt;
}

UpdateEngine::Verdict UpdateEngine::StartProgramming() {
  if (link_.Unlock() != kLinkOk || link_.StartProgramming() != kLinkOk) return LinkFailure();
  // The link falls back to 9600 by itself when the switch fails; only a
  // loader it can reach at neither rate ends the attempt.
  if (options_.programming_rate != 0 &&
      link_.ChangeLineRate(options_.programming_rate, reading_.variant.value_or(0)) != kLinkOk)
    return LinkFailure();
  line_rate_ = link_.GetSettings().BaudRate;
  return std::nullopt;
}

// A stage a step; the variant and, when it is good, the serial number in one.
Pace UpdateEngine::CheckStep() {
  const auto stage = [&](std::int32_t which, Verdict verdict, std::int32_t next) -> Verdict {
    if (!verdict) check_stage_ = next;
    Tell([&](UpdateListener& l) { l.CheckStageDone(which, !verdict); });
    return verdict;
  };
  switch (check_stage_) {
    case check_stage::kIdentity:
      if (Verdict end = stage(check_stage::kIdentity, CheckIdentity(), check_stage::kVariant))
        return Finish(*end);
      return CheckPace();
    case check_stage::kVariant: {
      if (Verdict end = stage(check_stage::kVariant, ReadVariant(), check_stage::kSerialNumber))
        return Finish(*end);
      Verdict end = ReadSerialNumber();
      // A number read is shown before its range is judged: the stage is over either way.
      if (reading_.serial_number) check_stage_ = check_stage::kVersion;
      Tell([&](UpdateListener& l) { l.CheckStageDone(check_stage::kSerialNumber, !end); });
      if (end) return Finish(*end);
      return CheckPace();
    }
    case check_stage::kVersion:
      if (Verdict end = stage(check_stage::kVersion, ReadVersion(), check_stage::kStartProgramming))
        return Finish(*end);
      Tell([&](UpdateListener& l) { l.DeviceAccepted(reading_); });
      return CheckPace();
    case check_stage::kStartProgramming:
      if (Verdict end = stage(check_stage::kStartProgramming, StartProgramming(),
                              check_stage::kStartProgramming))
        return Finish(*end);
      phase_ = Phase::Programming;
      Tell([&](UpdateListener& l) {
        l.ProgrammingStarted(
            ProgrammingStart{.asked_rate = options_.programming_rate, .line_rate = line_rate_});
      });
      return Pace{.next_ms = RowsBackToBack() ? 0 : kRowTickMs};
    default:
      return Pace{.ended = true};
  }
}

// Every reading, in its order, also past a refusal, so that all of them are
// known; the first refusal is the verdict. A wrong identity or a failed
// exchange stops it.
Pace UpdateEngine::InspectStep() {
  static constexpr struct {
    std::int32_t stage;
    Verdict (UpdateEngine::*read)();
  } kReadings[] = {{check_stage::kIdentity, &UpdateEngine::CheckIdentity},
                   {check_stage::kVariant, &UpdateEngine::ReadVariant},
                   {check_stage::kSerialNumber, &UpdateEngine::ReadSerialNumber},
                   {check_stage::kVersion, &UpdateEngine::ReadVersion}};
  const auto& reading = kReadings[check_stage_];
  const Verdict verdict = (this->*reading.read)();
  Tell([&](UpdateListener& l) { l.CheckStageDone(reading.stage, !verdict); });
  if (verdict &&
      (reading.stage == check_stage::kIdentity || verdict->outcome == Outcome::LinkFailure))
    return Finish(*verdict);
  if (verdict && !first_refusal_) first_refusal_ = verdict;
  if (++check_stage_ <= check_stage::kVersion) return CheckPace();
  if (first_refusal_) return Finish(*first_refusal_);
  Tell([&](UpdateListener& l) { l.DeviceAccepted(reading_); });
  return Finish(AttemptEnd{.outcome = Outcome::Accepted});
}

// Programming.

bool UpdateEngine::RowsBackToBack() const {
  return options_.programming_rate != 0 &&
         link_.GetSettings().BaudRate == static_cast<std::uint32_t>(options_.programming_rate);
}

UpdateEngine::Verdict UpdateEngine::ProgramRow(std::int32_t index) {
  const std::int32_t number = index + 1;  // the row's line in the HEX file
  // An image that ends without its end record must not pass for a finished update.
  if (index >= row_count_)
    return AttemptEnd{.outcome = Outcome::LinkFailure,
                      .link_result = kImageWithoutEndRecord,
                      .operation = {"Image", number}};
  link_.SetImageRow(number);  // names the row in the trace and in a failure
  const DecodedRow decoded =
      DecodeRow(std::span<const char, kImageRowSize>(image_[index], kImageRowSize));
  if (decoded.kind == RowKind::End) {
    // A reply left unread means the replies taken for the rows were not theirs.
    if (link_.ExpectSilence() != kLinkOk) return LinkFailure();
    if (!options_.verify) return Stamp();
    phase_ = Phase::Verifying;
    return std::nullopt;
  }
  for (std::size_t k = 0; k < decoded.write_count; ++k) {
    const RowWrite& write = decoded.writes[k];
    const std::int32_t code = write.memory == RowWrite::Memory::Program
                                  ? link_.WriteProgramWord(write.address, write.value)
                                  : link_.WriteDataByte(static_cast<std::int32_t>(write.address),
                                                        static_cast<std::int32_t>(write.value));
    if (code != kLinkOk) return LinkFailure();
    if (write.memory == RowWrite::Memory::Program) ++words_written_;
    if (write.memory == RowWrite::Memory::Data && write.address < written_data_.size())
      written_data_[write.address] = static_cast<std::int16_t>(write.value & 0xFF);
  }
  // Refused as the link refuses a program word out of its range.
  if (decoded.refused)
    return AttemptEnd{.outcome = Outcome::LinkFailure,
                      .link_result = kLinkAddressOutOfRange,
                      .operation = {"Image", number}};
  return std::nullopt;
}

Pace UpdateEngine::ProgrammingStep() {
  const bool back_to_back = RowsBackToBack();
  const std::uint32_t slice_start = clock_.GetTickCount();
  do {
    const std::int32_t index = next_row_++;
    Tell([&](UpdateListener& l) { l.RowStarting(index, row_count_); });
    if (Verdict end = ProgramRow(index)) return Finish(*end);
    if (phase_ != Phase::Programming) return Pace{.next_ms = 0};  // the read-back, at once
  } while (back_to_back && clock_.GetTickCount() - slice_start < kBackToBackSliceMs);
  return Pace{.next_ms = back_to_back ? 0 : kRowTickMs};
}

// The end of programming.

AttemptEnd UpdateEngine::Stamp() {
  // From the first byte sent, a failure may leave one of the two written.
  stamp_ = StampState::Partial;
  if (link_.WriteVersion(kInstalledMajor, kInstalledMinor) != kLinkOk) return LinkFailure();
  stamp_ = StampState::Acknowledged;
  if (options_.verify) {
    AttemptEnd read = ReadStampBack();
    if (read.outcome != Outcome::Updated) return read;
    stamp_ = StampState::ReadBack;
  }
  if (link_.EndProgramming() != kLinkOk) return LinkFailure();
  return AttemptEnd{.outcome = Outcome::Updated};
}

AttemptEnd UpdateEngine::ReadStampBack() {
  std::int32_t minor = 0;
  std::int32_t major = 0;
  // In the order the documented version read takes them.
  if (link_.ReadDataByteChecked(loader::kVersionMajorAddress, major) != kLinkOk ||
      link_.ReadDataByteChecked(loader::kVersionMinorAddress, minor) != kLinkOk)
    return LinkFailure();
  // The minor is written first: a difference there is the first one.
  const auto differs = [this, major, minor](std::int32_t address, std::int32_t expected,
                                            std::int32_t read) {
    stamp_ = StampState::Partial;
    return AttemptEnd{
        .outcome = Outcome::VerifyFailed,
        .mismatch = VerifyMismatch{.address = address, .expected = expected, .read = read},
        .version_after = VersionAfter{.major = static_cast<std::uint32_t>(major),
                                      .minor = static_cast<std::uint32_t>(minor),
                                      .read = true}};
  };
  if (minor != kInstalledMinor)
    return differs(loader::kVersionMinorAddress, kInstalledMinor, minor);
  if (major != kInstalledMajor)
    return differs(loader::kVersionMajorAddress, kInstalledMajor, major);
  return AttemptEnd{.outcome = Outcome::Updated};
}

// The read-back (--verify): every data byte the image wrote, in slices.
Pace UpdateEngine::VerifyStep() {
  const std::uint32_t slice_start = clock_.GetTickCount();
  while (verify_next_ < static_cast<std::int32_t>(written_data_.size())) {
    const std::int32_t address = verify_next_++;
    const std::int32_t expected = written_data_[static_cast<std::size_t>(address)];
    if (expected < 0) continue;
    std::int32_t read = 0;
    if (link_.ReadDataByteChecked(address, read) != kLinkOk) return Finish(LinkFailure());
    if (read != expected)
      return Finish(AttemptEnd{
          .outcome = Outcome::VerifyFailed,
          .mismatch = VerifyMismatch{.address = address, .expected = expected, .read = read}});
    ++data_bytes_verified_;
    if (clock_.GetTickCount() - slice_start >= kBackToBackSliceMs) return Pace{.next_ms = 0};
  }
  return Finish(Stamp());
}
