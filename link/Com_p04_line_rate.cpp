// Programming at another line rate than the loader's 9600 baud: the switch
// of both sides through command 158, its confirmation, and the way back to
// 9600 when any part of it fails, so that a faster update never costs one.

#include "link/Com_p04.h"
#include "link/baud_divisors.h"
#include "link/loader_map.h"

namespace {

using loader::kAck;
using loader::kCmdSetBaudRate;
constexpr std::uint32_t kLoaderRate = link_rates::kDefaultDivisor.rate;
constexpr std::uint64_t kRateTolerancePercent = 2;  // what both ends' clocks may differ by

}  // namespace

bool CP04::IsLoaderRate(std::int32_t rate) {
  return link_rates::DivisorFor(rate).rate == rate;
}

// A driver that cannot do a rate may keep another one and still report
// success, so the rate is read back; more than 2 % off is a refusal, with
// the code Windows gives a rate it refuses.
std::int32_t CP04::SetHostRate(std::uint32_t rate) {
  platform::Dcb wanted = Settings;
  wanted.BaudRate = rate;
  if (!serial_.SetCommState(Handle, wanted)) return SystemError();
  platform::Dcb taken{};
  if (!serial_.GetCommState(Handle, taken)) return SystemError();
  const std::uint64_t off = taken.BaudRate > rate ? taken.BaudRate - rate : rate - taken.BaudRate;
  if (off * 100 > std::uint64_t{rate} * kRateTolerancePercent)
    return Finish(static_cast<std::int32_t>(platform::kErrorInvalidParameter));
  Settings = wanted;
  // Bytes around the switch were framed at the other rate: their errors
  // belong to no reply.
  return ForgetLineErrors();
}

std::int32_t CP04::ChangeLineRate(std::int32_t rate, std::int32_t variant) {
  const OperationScope scope(*this, "ChangeLineRate");
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (!IsLoaderRate(rate) || rate == static_cast<std::int32_t>(kLoaderRate)) return Finish(kLinkOk);
  // The port must take the rate before the loader is asked to move: a rate
  // the adapter refuses would leave the loader where the host cannot follow.
  const bool port_takes_it = SetHostRate(static_cast<std::uint32_t>(rate)) == kLinkOk;
  if (SetHostRate(kLoaderRate) != kLinkOk) return BackToLineRate(rate, variant);
  if (!port_takes_it) return Finish(kLinkOk);
  if (SwitchBothSides(rate, variant) == kLinkOk) return Finish(kLinkOk);
  return BackToLineRate(rate, variant);
}

std::int32_t CP04::SwitchBothSides(std::int32_t rate, std::int32_t variant) {
  if (const std::int32_t code = SendCommand(kCmdSetBaudRate, {link_rates::DivisorFor(rate).code});
      code != kLinkOk)
    return code;
  // 132, then one more byte, both still at the old rate. Loaders differ in
  // that second byte, and it may be lost while the rates change: neither its
  // value nor its absence is judged. The variant read at the new rate is the
  // test of the switch.
  std::int32_t reply = 0;
  if (const std::int32_t code = ReadReply(reply); code != kLinkOk) return code;
  if (reply != kAck) return Finish(kLinkRefused);
  std::int32_t last_at_old_rate = 0;
  ReadByte(last_at_old_rate);
  if (const std::int32_t code = SetHostRate(static_cast<std::uint32_t>(rate)); code != kLinkOk)
    return code;
  return ConfirmVariant(variant);
}

std::int32_t CP04::BackToLineRate(std::int32_t rate, std::int32_t variant) {
  // The loader may have moved or not. Looked for at 9600 first; if it does
  // not answer there, it is asked at the new rate to go back to 9600. Each
  // look starts from a purge, so that bytes sent at the other rate are gone.
  SetHostRate(kLoaderRate);
  Purge();
  if (ConfirmVariant(variant) == kLinkOk) return Finish(kLinkOk);
  if (SetHostRate(static_cast<std::uint32_t>(rate)) == kLinkOk) {
    DropInput();  // heard at 9600 from a loader at the new rate: garbage
    SetLoaderBaudRate(kLoaderRate);
  }
  SetHostRate(kLoaderRate);
  Purge();
  return ConfirmVariant(variant);
}

std::int32_t CP04::ConfirmVariant(std::int32_t variant) {
  std::int32_t read = -1;
  if (const std::int32_t code = ReadVariant(read); code != kLinkOk) return code;
  return Finish(read == variant ? kLinkOk : kLinkRefused);
}
