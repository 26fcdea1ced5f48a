/*
 * Wraps another serial port and passes every call on to it. Along the way it writes each byte read
 * or written to the trace stream, plus notes for rate changes, purged input and line errors. A
 * read or write is passed on first and recorded only when it succeeds, so a failed transfer leaves
 * no byte lines.
 */
#include "link/serial_trace.h"

#include <cstdio>
#include <string>

// The start time is read here, so every later time stamp counts from construction. The version
// line goes out before any byte line.
SerialTrace::SerialTrace(platform::SerialApi& serial, platform::Clock& clock, std::ostream& out)
    : serial_(serial), clock_(clock), out_(out), start_us_(clock.Microseconds()) {
  out_ << "# kst90 trace 2" << std::endl;
}

// Formats microseconds as milliseconds with three decimals. For example, 1234567 µs gives
// "1234.567", and 7 µs gives "0.007" because %03u pads the remainder.
std::string SerialTrace::Elapsed() {
  const std::uint64_t elapsed = clock_.Microseconds() - start_us_;
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%03u", static_cast<unsigned long long>(elapsed / 1000),
                static_cast<unsigned>(elapsed % 1000));
  return text;
}

std::string SerialTrace::OperationName() const {
  return link_ != nullptr ? Describe(link_->Operation()) : std::string();
}

// Writes one line per byte. The time and the operation are read once before the loop, so all bytes
// of one transfer share a time stamp. Only the transferred count is recorded, not the size that
// was asked for.
void SerialTrace::Record(const char* direction, const std::uint8_t* bytes, std::uint32_t count) {
  const std::string operation = OperationName();
  const std::string elapsed = Elapsed();
  for (std::uint32_t i = 0; i < count; ++i) {
    char head[48];
    std::snprintf(head, sizeof head, "%s %02X %s", direction, bytes[i], elapsed.c_str());
    // Flushed line by line, so the trace survives the program being killed.
    out_ << head << (operation.empty() ? "" : " ") << operation << std::endl;
  }
}

void SerialTrace::Note(const char* word, const std::string& value) {
  const std::string operation = OperationName();
  out_ << word << " " << value << " " << Elapsed() << (operation.empty() ? "" : " ") << operation
       << std::endl;
}

platform::PortHandle SerialTrace::CreateFileA(const char* device_name) {
  return serial_.CreateFileA(device_name);
}

bool SerialTrace::GetCommState(platform::PortHandle port, platform::Dcb& settings) {
  return serial_.GetCommState(port, settings);
}

// The rate is read back from the port rather than taken from settings, so the note shows what the
// port accepted. A note is written only when that rate differs from the last one noted, and a
// failed read-back writes no note.
bool SerialTrace::SetCommState(platform::PortHandle port, const platform::Dcb& settings) {
  if (!serial_.SetCommState(port, settings)) return false;
  platform::Dcb taken{};
  if (serial_.GetCommState(port, taken) && taken.BaudRate != rate_) {
    rate_ = taken.BaudRate;
    Note("rate", std::to_string(rate_));
  }
  return true;
}

bool SerialTrace::GetCommTimeouts(platform::PortHandle port, platform::CommTimeouts& timeouts) {
  return serial_.GetCommTimeouts(port, timeouts);
}

bool SerialTrace::SetCommTimeouts(platform::PortHandle port,
                                  const platform::CommTimeouts& timeouts) {
  return serial_.SetCommTimeouts(port, timeouts);
}

// The waiting count must be taken before the purge, because the purge empties the input. The count
// is asked for only when the flags touch the receive side, and a failed query counts as zero. A
// failed purge writes no note.
bool SerialTrace::PurgeComm(platform::PortHandle port, std::uint32_t flags) {
  std::uint32_t waiting = 0;
  const bool input = (flags & (platform::kPurgeRxAbort | platform::kPurgeRxClear)) != 0;
  if (input && !serial_.BytesWaiting(port, waiting)) waiting = 0;
  if (!serial_.PurgeComm(port, flags)) return false;
  if (waiting > 0) Note("purged", std::to_string(waiting));
  return true;
}

bool SerialTrace::ReadFile(platform::PortHandle port, std::uint8_t* buffer, std::uint32_t size,
                           std::uint32_t& transferred) {
  const bool ok = serial_.ReadFile(port, buffer, size, transferred);
  if (ok) Record("<-", buffer, transferred);
  return ok;
}

bool SerialTrace::WriteFile(platform::PortHandle port, const std::uint8_t* data, std::uint32_t size,
                            std::uint32_t& transferred) {
  const bool ok = serial_.WriteFile(port, data, size, transferred);
  if (ok) Record("->", data, transferred);
  return ok;
}

bool SerialTrace::BytesWaiting(platform::PortHandle port, std::uint32_t& count) {
  return serial_.BytesWaiting(port, count);
}

bool SerialTrace::LineErrors(platform::PortHandle port, std::uint32_t& errors) {
  if (!serial_.LineErrors(port, errors)) return false;
  if (errors != 0) {
    char mask[16];
    std::snprintf(mask, sizeof mask, "%02X", static_cast<unsigned>(errors));
    Note("errors", mask);
  }
  return true;
}

bool SerialTrace::CloseHandle(platform::PortHandle port) {
  return serial_.CloseHandle(port);
}

std::uint32_t SerialTrace::GetLastError() {
  return serial_.GetLastError();
}
