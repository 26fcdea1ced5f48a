/*
 * Wraps another serial layer and forwards every call to it unchanged, returning its result as is.
 * The only added work is in ReadFile, which adds each successful read's byte count to a running
 * total that BytesRead reports. The station can then compare that total before and after waiting
 * on a port.
 */
#include "service/station_line_watch.h"

platform::PortHandle StationLineWatch::CreateFileA(const char* device_name) {
  return inner_.CreateFileA(device_name);
}
bool StationLineWatch::GetCommState(platform::PortHandle port, platform::Dcb& settings) {
  return inner_.GetCommState(port, settings);
}
bool StationLineWatch::SetCommState(platform::PortHandle port, const platform::Dcb& settings) {
  return inner_.SetCommState(port, settings);
}
bool StationLineWatch::GetCommTimeouts(platform::PortHandle port,
                                       platform::CommTimeouts& timeouts) {
  return inner_.GetCommTimeouts(port, timeouts);
}
bool StationLineWatch::SetCommTimeouts(platform::PortHandle port,
                                       const platform::CommTimeouts& timeouts) {
  return inner_.SetCommTimeouts(port, timeouts);
}
bool StationLineWatch::PurgeComm(platform::PortHandle port, std::uint32_t flags) {
  return inner_.PurgeComm(port, flags);
}
bool StationLineWatch::ReadFile(platform::PortHandle port, std::uint8_t* buffer, std::uint32_t size,
                                std::uint32_t& transferred) {
  const bool read = inner_.ReadFile(port, buffer, size, transferred);
  // Only a read that succeeded adds to the total, so a failed call's transferred value never
  // counts. Nothing shown resets the total, so it keeps growing across every open and close made
  // through this wrapper.
  if (read) bytes_read_ += transferred;
  return read;
}
bool StationLineWatch::WriteFile(platform::PortHandle port, const std::uint8_t* data,
                                 std::uint32_t size, std::uint32_t& transferred) {
  return inner_.WriteFile(port, data, size, transferred);
}
bool StationLineWatch::BytesWaiting(platform::PortHandle port, std::uint32_t& count) {
  return inner_.BytesWaiting(port, count);
}
bool StationLineWatch::LineErrors(platform::PortHandle port, std::uint32_t& errors) {
  return inner_.LineErrors(port, errors);
}
bool StationLineWatch::CloseHandle(platform::PortHandle port) {
  return inner_.CloseHandle(port);
}
std::uint32_t StationLineWatch::GetLastError() {
  return inner_.GetLastError();
}
