/*
 * Implements the serial API on Windows by passing each call to the matching Win32 function. The
 * program's own Dcb and CommTimeouts are converted to the system's structures and back, field by
 * field. Every failing call stores GetLastError in last_error_ through Check. ClearCommError
 * clears the port's error flags each time it runs, so line errors are gathered per port in
 * errors_: both BytesWaiting and LineErrors read them, LineErrors hands them over and resets them,
 * and CloseHandle drops the port's entry.
 */
#include "platform/win32/win32_serial.h"

#include <windows.h>

#include <memory>

#include "platform/native_serial.h"

namespace platform {

namespace win32 {

namespace {

// Our copies of the system's structures and numbers must match it exactly:
// they travel to the system as they are.
static_assert(sizeof(Dcb) == sizeof(DCB));
static_assert(sizeof(CommTimeouts) == sizeof(COMMTIMEOUTS));
static_assert(kDtrControlDisable == DTR_CONTROL_DISABLE && kRtsControlEnable == RTS_CONTROL_ENABLE);
static_assert(kNoParity == NOPARITY && kOddParity == ODDPARITY && kEvenParity == EVENPARITY);
static_assert(kOneStopBit == ONESTOPBIT && kTwoStopBits == TWOSTOPBITS);
static_assert(kCeRxOver == CE_RXOVER && kCeOverrun == CE_OVERRUN && kCeRxParity == CE_RXPARITY &&
              kCeFrame == CE_FRAME && kCeBreak == CE_BREAK);
static_assert(kPurgeTxAbort == PURGE_TXABORT && kPurgeRxAbort == PURGE_RXABORT &&
              kPurgeTxClear == PURGE_TXCLEAR && kPurgeRxClear == PURGE_RXCLEAR);
static_assert(
    kErrorFileNotFound == ERROR_FILE_NOT_FOUND && kErrorAccessDenied == ERROR_ACCESS_DENIED &&
    kErrorInvalidHandle == ERROR_INVALID_HANDLE &&
    kErrorNotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY && kErrorGenFailure == ERROR_GEN_FAILURE &&
    kErrorSharingViolation == ERROR_SHARING_VIOLATION &&
    kErrorInvalidParameter == ERROR_INVALID_PARAMETER && kErrorSemTimeout == ERROR_SEM_TIMEOUT &&
    kErrorOperationAborted == ERROR_OPERATION_ABORTED && kErrorIoDevice == ERROR_IO_DEVICE &&
    kErrorDeviceNotConnected == ERROR_DEVICE_NOT_CONNECTED);

// A PortHandle is the HANDLE value cast back and forth; CreateFileA below makes one by the
// opposite cast.
HANDLE ToHandle(PortHandle port) {
  return reinterpret_cast<HANDLE>(port);
}

// DCBlength is always the system's own size here, whatever d holds.
DCB ToSystem(const Dcb& d) {
  DCB s{};
  s.DCBlength = sizeof(DCB);
  s.BaudRate = d.BaudRate;
  s.fBinary = d.fBinary;
  s.fParity = d.fParity;
  s.fOutxCtsFlow = d.fOutxCtsFlow;
  s.fOutxDsrFlow = d.fOutxDsrFlow;
  s.fDtrControl = d.fDtrControl;
  s.fDsrSensitivity = d.fDsrSensitivity;
  s.fTXContinueOnXoff = d.fTXContinueOnXoff;
  s.fOutX = d.fOutX;
  s.fInX = d.fInX;
  s.fErrorChar = d.fErrorChar;
  s.fNull = d.fNull;
  s.fRtsControl = d.fRtsControl;
  s.fAbortOnError = d.fAbortOnError;
  s.fDummy2 = d.fDummy2;
  s.wReserved = d.wReserved;
  s.XonLim = d.XonLim;
  s.XoffLim = d.XoffLim;
  s.ByteSize = d.ByteSize;
  s.Parity = d.Parity;
  s.StopBits = d.StopBits;
  s.XonChar = d.XonChar;
  s.XoffChar = d.XoffChar;
  s.ErrorChar = d.ErrorChar;
  s.EofChar = d.EofChar;
  s.EvtChar = d.EvtChar;
  s.wReserved1 = d.wReserved1;
  return s;
}

// DCBlength is copied as the system gave it, so a Dcb read here and written back carries the same
// settings.
Dcb FromSystem(const DCB& s) {
  Dcb d{};
  d.DCBlength = s.DCBlength;
  d.BaudRate = s.BaudRate;
  d.fBinary = s.fBinary;
  d.fParity = s.fParity;
  d.fOutxCtsFlow = s.fOutxCtsFlow;
  d.fOutxDsrFlow = s.fOutxDsrFlow;
  d.fDtrControl = s.fDtrControl;
  d.fDsrSensitivity = s.fDsrSensitivity;
  d.fTXContinueOnXoff = s.fTXContinueOnXoff;
  d.fOutX = s.fOutX;
  d.fInX = s.fInX;
  d.fErrorChar = s.fErrorChar;
  d.fNull = s.fNull;
  d.fRtsControl = s.fRtsControl;
  d.fAbortOnError = s.fAbortOnError;
  d.fDummy2 = s.fDummy2;
  d.wReserved = s.wReserved;
  d.XonLim = s.XonLim;
  d.XoffLim = s.XoffLim;
  d.ByteSize = s.ByteSize;
  d.Parity = s.Parity;
  d.StopBits = s.StopBits;
  d.XonChar = s.XonChar;
  d.XoffChar = s.XoffChar;
  d.ErrorChar = s.ErrorChar;
  d.EofChar = s.EofChar;
  d.EvtChar = s.EvtChar;
  d.wReserved1 = s.wReserved1;
  return d;
}

}  // namespace

// Reads the code at once, before any later system call can overwrite it; a success leaves
// last_error_ as it was.
bool Win32Serial::Check(bool succeeded) {
  if (!succeeded) last_error_ = ::GetLastError();
  return succeeded;
}

// Share mode 0 opens the port exclusively, so a port held by another program fails here. Flags 0
// mean no overlapped I/O, so reads and writes block within the port's timeouts.
PortHandle Win32Serial::CreateFileA(const char* device_name) {
  const HANDLE port = ::CreateFileA(device_name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (!Check(port != INVALID_HANDLE_VALUE)) return kInvalidHandle;
  return reinterpret_cast<PortHandle>(port);
}

// On failure, settings is left untouched.
bool Win32Serial::GetCommState(PortHandle port, Dcb& settings) {
  DCB system{};
  system.DCBlength = sizeof(DCB);
  if (!Check(::GetCommState(ToHandle(port), &system) != FALSE)) return false;
  settings = FromSystem(system);
  return true;
}

bool Win32Serial::SetCommState(PortHandle port, const Dcb& settings) {
  DCB system = ToSystem(settings);
  return Check(::SetCommState(ToHandle(port), &system) != FALSE);
}

bool Win32Serial::GetCommTimeouts(PortHandle port, CommTimeouts& timeouts) {
  COMMTIMEOUTS system{};
  if (!Check(::GetCommTimeouts(ToHandle(port), &system) != FALSE)) return false;
  timeouts = {system.ReadIntervalTimeout, system.ReadTotalTimeoutMultiplier,
              system.ReadTotalTimeoutConstant, system.WriteTotalTimeoutMultiplier,
              system.WriteTotalTimeoutConstant};
  return true;
}

bool Win32Serial::SetCommTimeouts(PortHandle port, const CommTimeouts& timeouts) {
  COMMTIMEOUTS system{timeouts.ReadIntervalTimeout, timeouts.ReadTotalTimeoutMultiplier,
                      timeouts.ReadTotalTimeoutConstant, timeouts.WriteTotalTimeoutMultiplier,
                      timeouts.WriteTotalTimeoutConstant};
  return Check(::SetCommTimeouts(ToHandle(port), &system) != FALSE);
}

// flags are the kPurge values, equal to the system's by the assertions above, and pass through
// unchanged.
bool Win32Serial::PurgeComm(PortHandle port, std::uint32_t flags) {
  return Check(::PurgeComm(ToHandle(port), flags) != FALSE);
}

// Copying into transferred makes no system call, so Check still sees the read's own error code.
bool Win32Serial::ReadFile(PortHandle port, std::uint8_t* buffer, std::uint32_t size,
                           std::uint32_t& transferred) {
  DWORD read = 0;
  const bool ok = ::ReadFile(ToHandle(port), buffer, size, &read, nullptr) != FALSE;
  transferred = read;
  return Check(ok);
}

bool Win32Serial::WriteFile(PortHandle port, const std::uint8_t* data, std::uint32_t size,
                            std::uint32_t& transferred) {
  DWORD written = 0;
  const bool ok = ::WriteFile(ToHandle(port), data, size, &written, nullptr) != FALSE;
  transferred = written;
  return Check(ok);
}

// ClearCommError reports the queued byte count and also clears the port's error flags. Only the
// five line errors are ORed into errors_[port], where they wait for LineErrors. On failure, count
// stays 0.
bool Win32Serial::ReadStatus(PortHandle port, std::uint32_t& count) {
  count = 0;
  DWORD errors = 0;
  COMSTAT status{};
  if (!Check(::ClearCommError(ToHandle(port), &errors, &status) != FALSE)) return false;
  count = status.cbInQue;
  errors_[port] |= errors & (kCeRxOver | kCeOverrun | kCeRxParity | kCeFrame | kCeBreak);
  return true;
}

bool Win32Serial::BytesWaiting(PortHandle port, std::uint32_t& count) {
  return ReadStatus(port, count);
}

// Example: a framing error seen during BytesWaiting and an overrun seen now come back together as
// kCeFrame | kCeOverrun; the next call returns 0 unless new errors arrive.
bool Win32Serial::LineErrors(PortHandle port, std::uint32_t& errors) {
  errors = 0;
  std::uint32_t count = 0;
  if (!ReadStatus(port, count)) return false;
  errors = errors_[port];
  errors_[port] = 0;
  return true;
}

// The gathered errors are dropped first, even if closing fails, so a handle value reused later
// starts with none.
bool Win32Serial::CloseHandle(PortHandle port) {
  errors_.erase(port);
  return Check(::CloseHandle(ToHandle(port)) != FALSE);
}

}  // namespace win32

std::unique_ptr<SerialApi> CreateNativeSerial() {
  return std::make_unique<win32::Win32Serial>();
}

}  // namespace platform
