// The serial port channel of CP04: opening, line settings, one-byte transfers.

#include "link/Com_p04.h"

#include <algorithm>
#include <cstdio>

#include "link/loader_map.h"

namespace {

constexpr std::uint32_t kLineRate = 9600;
constexpr std::uint32_t kPurgeSettleMs = 1000;  // lets the loader finish what it was sending
constexpr std::int32_t kAllowedRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                          19200, 38400, 56000, 57600, 115200, 128000, 256000};

platform::Dcb LoaderLineSettings() {
  platform::Dcb dcb{};
  dcb.DCBlength = sizeof(platform::Dcb);
  dcb.BaudRate = kLineRate;
  dcb.fBinary = 1;
  dcb.fParity = 1;
  dcb.fDtrControl = platform::kDtrControlDisable;
  dcb.fRtsControl = platform::kRtsControlEnable;
  dcb.XonLim = 100;
  dcb.XoffLim = 100;
  dcb.ByteSize = 8;
  dcb.Parity = platform::kEvenParity;
  dcb.StopBits = platform::kOneStopBit;
  dcb.XonChar = 1;
  dcb.XoffChar = 2;
  dcb.ErrorChar = 4;
  dcb.EofChar = 0;
  dcb.EvtChar = 3;
  return dcb;
}

}  // namespace

CP04::CP04(platform::SerialApi& serial, platform::Clock& clock)
    : serial_(serial),
      clock_(clock),
      Settings(LoaderLineSettings()),
      Timeouts{500, 100, 1000, 100, 1000} {}

CP04::~CP04() {
  Disconnect();
  Close();
}

std::string Describe(const LinkOperation& operation) {
  std::string text = operation.name;
  if (operation.row > 0) text += ", row " + std::to_string(operation.row);
  return text;
}

CP04::OperationScope::OperationScope(CP04& link, const char* name, bool row_bound) : link_(link) {
  if (link_.Depth++ == 0) link_.Current = {name, row_bound ? link_.ImageRow : 0};
}

std::int32_t CP04::Finish(std::int32_t code) {
  ResultCode = code;
  return code;
}

std::int32_t CP04::SystemError() {
  return Finish(static_cast<std::int32_t>(serial_.GetLastError()));
}

void CP04::SetPort(std::int32_t n) {
  if (n >= 0) Port = n;
}

std::int32_t CP04::Open() {
  const OperationScope scope(*this, "Open");
  if (const std::int32_t code = Close(); code != kLinkOk) return Finish(code);

  char name[32];
  std::snprintf(name, sizeof name, "\\\\.\\COM%i", static_cast<int>(Port));
  Handle = serial_.CreateFileA(name);
  if (Handle == platform::kInvalidHandle) return SystemError();

  // A failure below leaves the port open; the next Close puts back what was saved.
  if (!serial_.GetCommState(Handle, SavedSettings)) return SystemError();
  if (const std::int32_t code = SetBaudRate(static_cast<std::int32_t>(kLineRate)); code != kLinkOk)
    return Finish(code);
  if (!serial_.SetCommState(Handle, Settings)) return SystemError();
  if (!serial_.GetCommTimeouts(Handle, SavedTimeouts)) return SystemError();
  if (!serial_.SetCommTimeouts(Handle, Timeouts)) return SystemError();
  return Finish(kLinkOk);
}

std::int32_t CP04::Close() {
  const OperationScope scope(*this, "Close");
  std::int32_t code = kLinkOk;
  if (IsOpen()) {
    if (Connected == 1) Disconnect();  // on success it has closed the port itself
    if (IsOpen()) {
      // The handle is released even when the port refuses its old settings
      // back (an adapter pulled out does): keeping it would block every later
      // Open until the program is restarted.
      if (!serial_.SetCommState(Handle, SavedSettings) ||
          !serial_.SetCommTimeouts(Handle, SavedTimeouts)) {
        code = static_cast<std::int32_t>(serial_.GetLastError());
      }
      if (serial_.CloseHandle(Handle)) {
        Handle = platform::kInvalidHandle;
      } else if (code == kLinkOk) {
        code = static_cast<std::int32_t>(serial_.GetLastError());
      }
    }
  }
  Connected = 0;
  LoaderState = kLoaderIdle;
  return Finish(code);
}

std::int32_t CP04::SetBaudRate(std::int32_t rate) {
  Settings.BaudRate = kLineRate;
  for (const std::int32_t allowed : kAllowedRates) {
    if (rate == allowed) Settings.BaudRate = static_cast<std::uint32_t>(rate);
  }
  if (IsOpen() && !serial_.SetCommState(Handle, Settings)) return SystemError();
  return Finish(kLinkOk);
}

std::int32_t CP04::Purge() {
  if (!IsOpen()) return Finish(kLinkPortNotOpen);
  Wait(kPurgeSettleMs);
  if (!serial_.PurgeComm(Handle, platform::kPurgeTxAbort | platform::kPurgeRxAbort |
                                     platform::kPurgeTxClear | platform::kPurgeRxClear)) {
    return SystemError();
  }
  return ForgetLineErrors();  // those of the bytes dropped
}

std::int32_t CP04::WriteByte(std::uint8_t b) {
  return WriteBytes(&b, 1);
}

std::int32_t CP04::WriteBytes(const std::uint8_t* bytes, std::uint32_t count) {
  if (!IsOpen()) return Finish(kLinkPortNotOpen);
  std::uint32_t written = 0;
  if (!serial_.WriteFile(Handle, bytes, count, written)) return SystemError();
  // A write cut short by its time-out did not send it all; report it as the
  // system does for a timed-out transfer (ERROR_SEM_TIMEOUT) instead of success.
  if (written != count) return Finish(static_cast<std::int32_t>(platform::kErrorSemTimeout));
  return Finish(kLinkOk);
}

std::int32_t CP04::ReadByte(std::int32_t& out) {
  if (!IsOpen()) return Finish(kLinkPortNotOpen);
  std::uint8_t b = 0;
  std::uint32_t read = 0;
  if (!serial_.ReadFile(Handle, &b, 1, read)) return SystemError();
  if (read == 0) return Finish(kLinkNoReply);
  out = b;
  return Finish(kLinkOk);
}

std::int32_t CP04::InStep() {
  if (!IsOpen()) return Finish(kLinkPortNotOpen);
  std::uint32_t waiting = 0;
  if (!serial_.BytesWaiting(Handle, waiting)) return SystemError();
  return Finish(waiting == 0 ? kLinkOk : kLinkRepliesOutOfStep);
}

std::int32_t CP04::LineClean() {
  if (!IsOpen()) return Finish(kLinkPortNotOpen);
  std::uint32_t errors = 0;
  if (!serial_.LineErrors(Handle, errors)) return SystemError();
  return Finish(errors == 0 ? kLinkOk : kLinkLineError);
}

std::int32_t CP04::ForgetLineErrors() {
  if (!IsOpen()) return Finish(kLinkPortNotOpen);
  std::uint32_t errors = 0;
  if (!serial_.LineErrors(Handle, errors)) return SystemError();
  return Finish(kLinkOk);
}

std::uint64_t CP04::WireMicroseconds(std::uint32_t bytes) const {
  constexpr std::uint64_t kBitsPerByte = 11;  // start, 8 data, parity, stop
  return std::uint64_t{bytes} * kBitsPerByte * 1'000'000u / Settings.BaudRate;
}

std::int32_t CP04::SendBytes(const std::uint8_t* bytes, std::uint32_t count) {
  if (const std::int32_t code = InStep(); code != kLinkOk) return code;
  if (const std::int32_t code = LineClean(); code != kLinkOk) return code;
  // Each write's bytes cannot all have left before the write began plus
  // their own time and that of the bytes after them; the latest of these
  // bounds the command's end, whether its bytes went at once or one by one.
  ReplyNotBefore = 0;
  const std::uint32_t per_write = Writes == CommandWrites::Whole ? count : 1;
  std::int32_t code = kLinkOk;
  for (std::uint32_t i = 0; i < count && code == kLinkOk; i += per_write) {
    ReplyNotBefore = std::max(ReplyNotBefore, clock_.Microseconds() + WireMicroseconds(count - i));
    code = WriteBytes(bytes + i, per_write);
  }
  return code;
}

std::int32_t CP04::WriteAcknowledgement() {
  const auto ack = static_cast<std::uint8_t>(loader::kAck);
  ReplyNotBefore = clock_.Microseconds() + WireMicroseconds(1);
  return WriteBytes(&ack, 1);
}

std::int32_t CP04::ReadReply(std::int32_t& out) {
  if (const std::int32_t code = ReadByte(out); code != kLinkOk) return code;
  // The read returned after the byte arrived, so a return before the
  // command's last bit could have left proves the byte was sent before the
  // loader heard the command. A healthy reply leaves the loader only after
  // that last bit, its turnaround and its own byte time: it is read at
  // least a byte time after ReplyNotBefore, which is rounded down and
  // taken before the write began, far more than the clock's microsecond,
  // and more than a host UART running 10% fast would gain on 9 bytes.
  if (clock_.Microseconds() < ReplyNotBefore) return Finish(kLinkReplyTooSoon);
  return LineClean();
}

std::int32_t CP04::DropInput() {
  if (!IsOpen()) return Finish(kLinkPortNotOpen);
  if (!serial_.PurgeComm(Handle, platform::kPurgeRxAbort | platform::kPurgeRxClear))
    return SystemError();
  return ForgetLineErrors();  // those of the bytes dropped
}

void CP04::Wait(std::uint32_t milliseconds) {
  clock_.SleepSince(clock_.GetTickCount(), milliseconds);
}
