#include "link/serial_trace.h"

#include <cstdio>
#include <string>

SerialTrace::SerialTrace(platform::SerialApi& serial, platform::Clock& clock, std::ostream& out)
    : serial_(serial), clock_(clock), out_(out), start_(clock.GetTickCount()) {}

void SerialTrace::Record(const char* direction, const std::uint8_t* bytes, std::uint32_t count) {
  const std::string operation = link_ != nullptr ? Describe(link_->Operation()) : std::string();
  const unsigned long elapsed = clock_.GetTickCount() - start_;
  for (std::uint32_t i = 0; i < count; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "%s %02X %lu", direction, bytes[i], elapsed);
    // Flushed line by line, so the trace survives the program being killed.
    out_ << head << (operation.empty() ? "" : " ") << operation << std::endl;
  }
}

platform::PortHandle SerialTrace::CreateFileA(const char* device_name) {
  return serial_.CreateFileA(device_name);
}

bool SerialTrace::GetCommState(platform::PortHandle port, platform::Dcb& settings) {
  return serial_.GetCommState(port, settings);
}

bool SerialTrace::SetCommState(platform::PortHandle port, const platform::Dcb& settings) {
  return serial_.SetCommState(port, settings);
}

bool SerialTrace::GetCommTimeouts(platform::PortHandle port, platform::CommTimeouts& timeouts) {
  return serial_.GetCommTimeouts(port, timeouts);
}

bool SerialTrace::SetCommTimeouts(platform::PortHandle port,
                                  const platform::CommTimeouts& timeouts) {
  return serial_.SetCommTimeouts(port, timeouts);
}

bool SerialTrace::PurgeComm(platform::PortHandle port, std::uint32_t flags) {
  return serial_.PurgeComm(port, flags);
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
  return serial_.LineErrors(port, errors);
}

bool SerialTrace::CloseHandle(platform::PortHandle port) {
  return serial_.CloseHandle(port);
}

std::uint32_t SerialTrace::GetLastError() {
  return serial_.GetLastError();
}
