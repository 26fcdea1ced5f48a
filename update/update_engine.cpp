#include "update/update_engine.h"

#include "link/result_names.h"
#include "update/device_check.h"
#include "update/power_on_wait.h"
#include "update/row_decoder.h"

UpdateEngine::UpdateEngine(CP04& link, const UpdateOptions& options)
    : link_(link), options_(options) {}

void UpdateEngine::BeginAttempt() {
  reading_ = {};
  image_ = nullptr;
  power_on_ticks_ = 0;
  power_on_result_ = kLinkOk;
  line_rate_ = 0;
  ending_.reset();
}

Stage UpdateEngine::End(Outcome outcome) {
  ending_ = AttemptEnd{.outcome = outcome};
  return Stage::Ended;
}

Stage UpdateEngine::LinkFailure() {
  ending_ = AttemptEnd{.outcome = Outcome::LinkFailure,
                       .link_result = link_.LastResult(),
                       .operation = link_.Operation()};
  return Stage::Ended;
}

Stage UpdateEngine::ImageRefusal(std::int32_t code, std::int32_t row) {
  ending_ =
      AttemptEnd{.outcome = Outcome::LinkFailure, .link_result = code, .operation = {"Image", row}};
  return Stage::Ended;
}

AttemptEnd UpdateEngine::Record(AttemptEnd end) const {
  end.device = reading_;
  end.line_rate = line_rate_;
  end.port_rate = link_.IsOpen() ? link_.GetSettings().BaudRate : 0;
  end.loader_state = link_.GetLoaderState();
  return end;
}

Stage UpdateEngine::OpenPort() {
  if (!options_.end_wait_on_port_failure || link_.IsOpen()) return Stage::Passed;
  if (const std::int32_t code = link_.Open(); code != kLinkOk) {
    power_on_result_ = code;
    link_.Close();
    ending_ = AttemptEnd{
        .outcome = Outcome::PowerOnTimeout, .link_result = code, .operation = {"Connect", 0}};
    return Stage::Ended;
  }
  return Stage::Passed;
}

Stage UpdateEngine::PowerOnTick() {
  if (OpenPort() == Stage::Ended) return Stage::Ended;
  power_on_result_ = link_.Connect(kConnectSeconds);
  ++power_on_ticks_;
  if (power_on_result_ == kLinkOk) return Stage::Passed;
  if (power_on_ticks_ < kPowerOnTicks) return Stage::Waiting;
  link_.Close();
  ending_ = AttemptEnd{.outcome = Outcome::PowerOnTimeout,
                       .link_result = power_on_result_,
                       .operation = {"Connect", 0}};
  return Stage::Ended;
}

Stage UpdateEngine::CheckIdentity() {
  char identity[4] = {};
  const std::int32_t code = link_.CheckIdentity(identity);
  if (code == kLinkOk || code == kLinkWrongIdentity) reading_.identity = identity;
  if (code == kLinkOk) return Stage::Passed;
  return code == kLinkWrongIdentity ? End(Outcome::WrongDevice) : LinkFailure();
}

Stage UpdateEngine::ReadVariant() {
  std::int32_t variant = 0;
  if (link_.ReadVariant(variant) != kLinkOk) return LinkFailure();
  reading_.variant = variant;
  image_ = ImageForVariant(variant);
  return image_ != nullptr ? Stage::Passed : End(Outcome::WrongVariant);
}

Stage UpdateEngine::ReadSerialNumber() {
  std::uint32_t serial = 0;
  if (link_.ReadSerialNumber(serial) != kLinkOk) return LinkFailure();
  reading_.serial_number = serial;
  return SerialNumberAccepted(serial) ? Stage::Passed : End(Outcome::SerialNumber);
}

Stage UpdateEngine::ReadVersion() {
  unsigned major = 0;
  unsigned minor = 0;
  if (link_.ReadVersion(major, minor) != kLinkOk) return LinkFailure();
  reading_.version_major = major;
  reading_.version_minor = minor;
  const auto refusal = VersionRefusal(major, minor, options_.reinstall);
  return refusal ? End(*refusal) : Stage::Passed;
}

Stage UpdateEngine::StartProgramming() {
  if (link_.Unlock() != kLinkOk || link_.StartProgramming() != kLinkOk) return LinkFailure();
  if (options_.programming_rate != 0 &&
      link_.ChangeLineRate(options_.programming_rate, Variant()) != kLinkOk)
    return LinkFailure();
  line_rate_ = link_.GetSettings().BaudRate;
  return Stage::Passed;
}

bool UpdateEngine::RowsBackToBack() const {
  return options_.programming_rate != 0 &&
         link_.GetSettings().BaudRate == static_cast<std::uint32_t>(options_.programming_rate);
}

Stage UpdateEngine::ProgramRow(const char* row, std::int32_t number) {
  // An image that ends without its end record must not pass for a finished update.
  if (row == nullptr) return ImageRefusal(kImageWithoutEndRecord, number);
  link_.SetImageRow(number);  // names the row in the trace and in a failure
  const DecodedRow decoded = DecodeRow(std::span<const char, kImageRowSize>(row, kImageRowSize));
  if (decoded.kind == RowKind::End) {
    // A reply left unread means the replies taken for the rows were not theirs.
    if (link_.ExpectSilence() != kLinkOk) return LinkFailure();
    if (link_.WriteVersion(kInstalledMajor, kInstalledMinor) != kLinkOk) return LinkFailure();
    if (link_.EndProgramming() != kLinkOk) return LinkFailure();
    ending_ = AttemptEnd{.outcome = Outcome::Updated};
    return Stage::Ended;
  }
  for (std::size_t k = 0; k < decoded.write_count; ++k) {
    const RowWrite& write = decoded.writes[k];
    const std::int32_t code = write.memory == RowWrite::Memory::Program
                                  ? link_.WriteProgramWord(write.address, write.value)
                                  : link_.WriteDataByte(static_cast<std::int32_t>(write.address),
                                                        static_cast<std::int32_t>(write.value));
    if (code != kLinkOk) return LinkFailure();
  }
  // Refused as the link refuses a program word out of its range.
  if (decoded.refused) return ImageRefusal(kLinkAddressOutOfRange, number);
  return Stage::Passed;
}
