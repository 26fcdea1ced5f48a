// The loader command protocol of CP04, built on the one-byte transfers.

#include <cstring>

#include "link/Com_p04.h"
#include "link/baud_divisors.h"
#include "link/loader_map.h"

namespace {

// The loader's bytes and memory map, named as in link/loader_map.h.
using namespace loader;  // NOLINT(google-build-using-namespace)

constexpr std::uint32_t kHighMask = 0x6D;        // applied to high bytes of a program word exchange
constexpr std::uint32_t kLowMask = 0xD2;         // applied to low bytes
constexpr std::uint32_t kDataWritePauseMs = 10;  // the loader writes its EEPROM before answering
constexpr std::uint32_t kLeavePauseMs = 200;

using link_rates::kDefaultDivisor;

}  // namespace

std::int32_t CP04::Connect(std::int32_t seconds) {
  const OperationScope scope(*this, "Connect");
  ImageRow = 0;  // a new session programs no row yet
  if (!IsOpen()) {
    if (const std::int32_t code = Open(); code != kLinkOk) return code;
  }
  // Taken before the purge, so that Connect(1) makes exactly one attempt.
  const std::uint32_t start = clock_.GetTickCount();
  const std::uint32_t budget = static_cast<std::uint32_t>(seconds) * 1000u;
  Purge();
  std::int32_t code = kLinkOk;
  std::int32_t last_reply = -1;
  bool timed_out = false;
  for (;;) {
    code = WriteByte(kCmdWakeUp);
    if (code != kLinkOk) break;
    std::int32_t reply = 0;
    const std::int32_t read = ReadByte(reply);
    if (read == kLinkOk) last_reply = reply;
    if ((read == kLinkOk && reply == kGiveUp) || (read != kLinkOk && read != kLinkNoReply)) {
      Purge();
      Disconnect();
      Close();
    }
    code = kLinkOk;
    timed_out = clock_.GetTickCount() - start >= budget;
    if (timed_out || last_reply == kReady) break;
  }
  if (last_reply == kReady) {
    Connected = 1;
    // The wake-up takes whatever comes before the 129, framing errors included.
    return ForgetLineErrors();
  }
  Connected = 0;
  return Finish(code == kLinkOk && timed_out ? kLinkNoReply : code);
}

std::int32_t CP04::Disconnect() {
  const OperationScope scope(*this, "Disconnect");
  if (!IsOpen()) return Finish(kLinkPortNotOpen);
  if (Connected == 0) return Close();
  // Whatever a failed session left unread would stand in the way back to 9600.
  DropInput();
  SetLoaderBaudRate(kDefaultDivisor.rate);
  clock_.Sleep(kLeavePauseMs);
  // The leave is tried once: a loader that did not hear it, or did not
  // answer, is not asked again by the Close that follows (each try costs
  // seconds of time-outs). The port stays open until then.
  Connected = 0;
  LoaderState = kLoaderIdle;
  // Any byte answers the leave, and nothing follows it: no check before it.
  if (const std::int32_t code = WriteByte(kCmdLeave); code != kLinkOk) return code;
  std::int32_t farewell = 0;
  if (const std::int32_t code = ReadByte(farewell); code != kLinkOk) return code;
  return Close();
}

std::int32_t CP04::SetLoaderBaudRate(std::int32_t rate) {
  const OperationScope scope(*this, "SetLoaderBaudRate");
  if (Connected == 0) return Finish(kLinkNotConnected);
  const link_rates::BaudDivisor divisor = link_rates::DivisorFor(rate);
  if (const std::int32_t code = SendCommand(kCmdSetBaudRate, {divisor.code}); code != kLinkOk)
    return code;
  std::int32_t reply = 0;
  if (const std::int32_t code = ReadReply(reply); code != kLinkOk) return code;
  if (reply != kAck) return Finish(kLinkRefused);
  std::int32_t last_at_old_rate = 0;
  ReadByte(last_at_old_rate);  // the loader's last byte at the old rate
  // Settings keep the rate the port really took, which is what the rest of
  // the program reads.
  SetHostRate(static_cast<std::uint32_t>(divisor.rate));
  return Finish(kLinkOk);
}

std::int32_t CP04::Unlock() {
  const OperationScope scope(*this, "Unlock");
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (const std::int32_t code = SendCommand(kCmdUnlock); code != kLinkOk) return code;
  std::int32_t reply = 0;
  if (const std::int32_t code = ReadReply(reply); code != kLinkOk) return code;
  if (reply != kAck) return Finish(kLinkRefused);
  LoaderState = kLoaderUnlocked;
  return Finish(kLinkOk);
}

std::int32_t CP04::ReadIdentity(char (&text)[4]) {
  const OperationScope scope(*this, "ReadIdentity");
  if (Connected == 0) return Finish(kLinkNotConnected);
  std::int32_t code = SendCommand(kCmdReadIdentity);
  for (std::size_t i = 0; i < 3 && code == kLinkOk; ++i) {
    std::int32_t value = 0;
    code = ReceiveHexByte(value, true);
    if (code == kLinkOk) text[i] = static_cast<char>(value & 0xFF);
  }
  text[3] = '\0';
  return Finish(code);
}

std::int32_t CP04::CheckIdentity() {
  char identity[4] = {};
  return CheckIdentity(identity);
}

std::int32_t CP04::CheckIdentity(char (&text)[4]) {
  const OperationScope scope(*this, "CheckIdentity");
  if (const std::int32_t code = ReadIdentity(text); code != kLinkOk) return code;
  return Finish(std::strcmp(text, kExpectedIdentity) == 0 ? kLinkOk : kLinkWrongIdentity);
}

std::int32_t CP04::ReadVariant(std::int32_t& variant) {
  const OperationScope scope(*this, "ReadVariant");
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (const std::int32_t code = SendCommand(kCmdReadVariant); code != kLinkOk) return code;
  return ReceiveHexByte(variant, true);
}

std::int32_t CP04::ReadDataByte(std::int32_t address, std::int32_t& value) {
  const OperationScope scope(*this, "ReadDataByte");
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (const std::int32_t code =
          SendCommand(kCmdReadDataByte, {static_cast<std::uint32_t>(address)});
      code != kLinkOk)
    return code;
  return ReceiveHexByte(value, true);
}

std::int32_t CP04::ReadDataByteChecked(std::int32_t address, std::int32_t& value) {
  const OperationScope scope(*this, "ReadDataByte");
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (const std::int32_t code =
          SendCommand(kCmdReadDataByte, {static_cast<std::uint32_t>(address)});
      code != kLinkOk)
    return code;
  std::int32_t digits[2] = {};
  if (const std::int32_t code = ReceiveHexDigits(digits, true); code != kLinkOk) return code;
  const auto hex = [](std::int32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  };
  if (!hex(digits[0]) || !hex(digits[1])) return Finish(kLinkNotHexadecimal);
  const auto count = [](std::int32_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  value = count(digits[0]) * 16 + count(digits[1]);
  return Finish(kLinkOk);
}

std::int32_t CP04::WriteDataByte(std::int32_t address, std::int32_t value) {
  const OperationScope scope(*this, "WriteDataByte", true);
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (const std::int32_t code = SendCommand(kCmdWriteDataByte, {static_cast<std::uint32_t>(address),
                                                                static_cast<std::uint32_t>(value)});
      code != kLinkOk)
    return code;
  Wait(kDataWritePauseMs);
  std::int32_t reply = 0;
  if (const std::int32_t code = ReadReply(reply); code != kLinkOk) return code;
  return Finish(reply == kAck ? kLinkOk : kLinkRefused);
}

std::int32_t CP04::ReadDataWord(std::int32_t address, std::int32_t& value) {
  const OperationScope scope(*this, "ReadDataWord");
  if (Connected == 0) return Finish(kLinkNotConnected);
  std::int32_t low = 0;
  if (const std::int32_t code = ReadDataByte(address, low); code != kLinkOk) return code;
  value = low;
  std::int32_t high = 0;
  if (const std::int32_t code = ReadDataByte(address + 1, high); code != kLinkOk) return code;
  value = low + high * 256;
  return Finish(kLinkOk);
}

std::int32_t CP04::ReadSerialNumber(std::uint32_t& serial) {
  const OperationScope scope(*this, "ReadSerialNumber");
  if (Connected == 0) return Finish(kLinkNotConnected);
  std::int32_t low = 0;
  if (const std::int32_t code = ReadDataWord(kSerialNumberAddress, low); code != kLinkOk)
    return code;
  serial = static_cast<std::uint32_t>(low);
  std::int32_t high = 0;
  if (const std::int32_t code = ReadDataWord(kSerialNumberAddress + 2, high); code != kLinkOk)
    return code;
  serial += static_cast<std::uint32_t>(high) * 65536u;
  return Finish(kLinkOk);
}

std::int32_t CP04::ReadVersion(unsigned& major, unsigned& minor) {
  const OperationScope scope(*this, "ReadVersion");
  if (Connected == 0) return Finish(kLinkNotConnected);
  std::int32_t value = 0;
  if (const std::int32_t code = ReadDataByte(kVersionMajorAddress, value); code != kLinkOk)
    return code;
  major = static_cast<unsigned>(value);
  if (const std::int32_t code = ReadDataByte(kVersionMinorAddress, value); code != kLinkOk)
    return code;
  minor = static_cast<unsigned>(value);
  return Finish(kLinkOk);
}

std::int32_t CP04::WriteVersion(std::int32_t major, std::int32_t minor) {
  const OperationScope scope(*this, "WriteVersion", true);
  if (Connected == 0) return Finish(kLinkNotConnected);
  // The minor first: a write cut short between the two leaves the old major
  // with the new minor, never a new major over an old minor (2.6 becoming
  // 3.6, a version newer than the one installed, which later updates refuse).
  if (const std::int32_t code = WriteDataByte(kVersionMinorAddress, minor); code != kLinkOk)
    return code;
  return WriteDataByte(kVersionMajorAddress, major);
}

std::int32_t CP04::StartProgramming() {
  const OperationScope scope(*this, "StartProgramming");
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (LoaderState != kLoaderUnlocked) return Finish(kLinkNotUnlocked);
  if (const std::int32_t code = SendCommand(kCmdStartProgramming); code != kLinkOk) return code;
  std::int32_t reply = 0;
  if (const std::int32_t code = ReadReply(reply); code != kLinkOk) return code;
  if (reply != kAck) return Finish(kLinkRefused);
  LoaderState = kLoaderProgramming;
  return Finish(kLinkOk);
}

std::int32_t CP04::EndProgramming() {
  const OperationScope scope(*this, "EndProgramming");
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (LoaderState != kLoaderProgramming) return Finish(kLinkNotProgramming);
  return SendCommand(kCmdEndProgramming);
}

std::int32_t CP04::WriteProgramWord(std::uint32_t address, std::uint32_t data) {
  const OperationScope scope(*this, "WriteProgramWord", true);
  if (Connected == 0) return Finish(kLinkNotConnected);
  if (LoaderState != kLoaderProgramming) return Finish(kLinkNotProgramming);
  if (address < kFirstProgramWord || address >= kProgramWordLimit)
    return Finish(kLinkAddressOutOfRange);
  // At most RetryLimit repeats, so a loader that keeps refusing cannot hold the link forever.
  std::int32_t code = ProgramWordExchange(address, data);
  for (std::uint32_t repeat = 0; code != kLinkOk && repeat < RetryLimit; ++repeat) {
    code = ProgramWordExchange(address, data);
  }
  return code;
}

std::int32_t CP04::ProgramWordExchange(std::uint32_t address, std::uint32_t data) {
  const std::uint32_t masked[] = {
      ((address / 256) ^ kHighMask) & 0xFF, ((address % 256) ^ kLowMask) & 0xFF,
      ((data / 256) ^ kHighMask) & 0xFF, ((data % 256) ^ kLowMask) & 0xFF};
  if (const std::int32_t code = SendCommand(kCmdWriteProgramWord, masked); code != kLinkOk)
    return code;
  std::int32_t reply = 0;
  if (const std::int32_t code = ReadReply(reply); code != kLinkOk) return code;
  if (reply == kAck) return Finish(kLinkOk);
  Purge();  // drops whatever else the refusing loader sends
  return Finish(kLinkRefused);
}

std::int32_t CP04::ExpectSilence() {
  const OperationScope scope(*this, "ExpectSilence", true);
  if (Connected == 0) return Finish(kLinkNotConnected);
  // Long enough for the reply of a program word the link would be one
  // behind on: its nine characters still on their way, its answer and two
  // characters to spare, plus a millisecond for the tick counter's step.
  constexpr std::uint32_t kQuietCharacters = 12;
  constexpr std::uint32_t kBitsPerCharacter = 11;
  const std::uint32_t rate = Settings.BaudRate;
  Wait((kQuietCharacters * kBitsPerCharacter * 1000 + rate - 1) / rate + 1);
  return InStep();
}

std::int32_t CP04::SendHexByte(std::uint32_t value) {
  std::uint8_t digits[2] = {};
  HexDigits(value, digits);
  if (const std::int32_t code = WriteByte(digits[0]); code != kLinkOk) return code;
  return WriteByte(digits[1]);
}

void CP04::HexDigits(std::uint32_t value, std::uint8_t* digits) {
  const auto character = [](std::uint32_t digit) {
    return static_cast<std::uint8_t>(digit < 10 ? digit + 48 : digit + 55);
  };
  value &= 0xFF;
  digits[0] = character(value / 16);
  digits[1] = character(value % 16);
}

std::int32_t CP04::ReceiveHexDigits(std::int32_t (&digits)[2], bool acknowledge) {
  for (std::int32_t& digit : digits) {
    if (const std::int32_t code = ReadReply(digit); code != kLinkOk) return code;
    if (acknowledge) {
      if (const std::int32_t code = WriteAcknowledgement(); code != kLinkOk) return code;
    }
  }
  return kLinkOk;
}

std::int32_t CP04::ReceiveHexByte(std::int32_t& value, bool acknowledge) {
  if (Connected == 0) return Finish(kLinkNotConnected);
  std::int32_t digits[2] = {};
  if (const std::int32_t code = ReceiveHexDigits(digits, acknowledge); code != kLinkOk) return code;
  value =
      HexPairValue(static_cast<std::uint32_t>(digits[0]), static_cast<std::uint32_t>(digits[1]));
  return Finish(kLinkOk);
}

std::int32_t CP04::HexPairValue(std::uint32_t high, std::uint32_t low) {
  const auto count = [](std::uint32_t c) { return c <= 57 ? c - 48 : c - 55; };
  return static_cast<std::int32_t>(count(high) * 16 + count(low));
}
