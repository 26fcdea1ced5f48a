/*
 * Implements the serial API over simulated devices kept in a map by COM number, each Port holding
 * its device, line settings, time-outs and a queue of answer bytes stamped with the microsecond
 * they become readable. Handles map back to COM numbers; pulling the adapter or removing the
 * device marks a handle dead instead of erasing it, so later calls fail until the host closes it.
 * WriteFile feeds each byte to the device and schedules its answer on the virtual clock, while
 * ReadFile, BytesWaiting and PurgeComm only see bytes whose ready time has passed, and ReadFile
 * moves the clock forward to wait. Every API call counts in calls_, and each failure records its
 * code for GetLastError.
 */
#include "simulator/simulated_serial.h"

#include "simulator/line.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace sim {

namespace {

// Only names of this form followed by decimal digits open a port, e.g. "\\.\COM7" gives 7.
constexpr std::string_view kDevicePrefix = "\\\\.\\COM";
constexpr std::uint32_t kMaxDword = 0xFFFFFFFFu;
// What a port holds until the host sets its own: no parity, so HostFramingMatches fails and bytes
// arrive garbled until the host sets even parity and the device's rate.
platform::Dcb PortDefaults() {
  platform::Dcb dcb{};
  dcb.DCBlength = sizeof(platform::Dcb);
  dcb.BaudRate = 19200;
  dcb.fBinary = true;
  dcb.ByteSize = 8;
  dcb.Parity = platform::kNoParity;
  dcb.StopBits = platform::kOneStopBit;
  return dcb;
}

// The loader's line is 8 data bits, even parity, one stop bit.
bool HostFramingMatches(const platform::Dcb& host, std::uint32_t device_rate) {
  // The rate is compared with the device's current rate, so any one mismatch garbles the whole
  // byte.
  return host.BaudRate == device_rate && host.ByteSize == 8 &&
         host.Parity == platform::kEvenParity && host.StopBits == platform::kOneStopBit;
}

std::optional<int> ComNumberOf(const char* device_name) {
  const std::string_view name = device_name != nullptr ? device_name : "";
  // A null name, a different prefix or a bare prefix with no digits opens nothing.
  if (!name.starts_with(kDevicePrefix) || name.size() == kDevicePrefix.size()) return std::nullopt;
  int n = 0;
  for (const char c : name.substr(kDevicePrefix.size())) {
    // Checking before multiplying keeps n within six digits, so it cannot overflow:
    // "\\.\COM1234567" fails at its seventh digit, with n at 123456.
    if (c < '0' || c > '9' || n > 99999) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

SimulatedSerial::SimulatedSerial(platform::VirtualClock& clock) : clock_(clock) {}

LoaderDevice& SimulatedSerial::AddDevice(int com, DeviceConfig config) {
  // Removing first marks the old device's open handle dead, and the fresh entry starts plugged,
  // with no faults set and empty queues.
  if (ports_.contains(com)) RemoveDevice(com);
  Port& port = ports_[com];
  port.device = std::make_unique<LoaderDevice>(std::move(config));
  port.settings = PortDefaults();
  return *port.device;
}

void SimulatedSerial::RemoveDevice(int com) {
  // Throws std::out_of_range for an empty number; the dead handle stays in handles_ until the host
  // closes it.
  MarkHandleDead(PortAt(com));
  ports_.erase(com);
}

LoaderDevice& SimulatedSerial::Device(int com) {
  return *PortAt(com).device;
}

std::vector<int> SimulatedSerial::ComNumbers() const {
  std::vector<int> numbers;
  for (const auto& [com, port] : ports_) numbers.push_back(com);
  return numbers;
}

void SimulatedSerial::Unplug(int com) {
  Port& port = PortAt(com);
  port.plugged = false;
  // Bytes still on the line or waiting to be read are lost with the adapter.
  port.to_host.clear();
  MarkHandleDead(port);
}

void SimulatedSerial::PlugIn(int com) {
  Port& port = PortAt(com);
  port.plugged = true;
  // Clears a pending UnplugAfterBytes, so it cannot fire again at once on the next write.
  port.unplug_after.reset();
}

bool SimulatedSerial::IsPlugged(int com) const {
  return PortAt(com).plugged;
}

void SimulatedSerial::UnplugAfterBytes(int com, std::size_t bytes_received) {
  PortAt(com).unplug_after = bytes_received;
}

void SimulatedSerial::StallWrites(int com, bool stalled) {
  PortAt(com).writes_stalled = stalled;
}

void SimulatedSerial::RefuseRate(int com, std::uint32_t rate, std::size_t granted,
                                 std::size_t refused) {
  PortAt(com).rate_refusal = Port::RateRefusal{rate, granted, refused};
}

void SimulatedSerial::GiveRateInstead(int com, std::uint32_t asked, std::uint32_t given) {
  PortAt(com).rate_substitute = Port::RateSubstitute{asked, given};
}

void SimulatedSerial::SetAdapterLatency(int com, std::uint32_t milliseconds) {
  // Widened before multiplying, so a large value cannot overflow 32 bits.
  PortAt(com).latency_us = std::uint64_t{milliseconds} * 1000u;
}

void SimulatedSerial::GarbleNextByte(int com, std::uint32_t errors) {
  PortAt(com).garble_next = errors;
}

// With 16 ms latency, a byte arriving at 1000 µs opens a packet ending at 17000; bytes arriving at
// 5000 or 17000 go with it, and one at 17001 opens the next, ending at 33001.
std::uint64_t SimulatedSerial::Delivered(Port& port, std::uint64_t arrived) {
  if (port.latency_us == 0) return arrived;
  if (arrived > port.packet_ends_at) port.packet_ends_at = arrived + port.latency_us;
  return port.packet_ends_at;
}

// Needs a non-empty queue. The host's settings at read time are compared with the rate the byte
// was sent at, so changing settings between write and read garbles bytes already queued.
std::uint8_t SimulatedSerial::TakeByte(Port& port) {
  const InFlight next = port.to_host.front();
  port.to_host.pop_front();
  // Errors accumulate by OR until LineErrors reports and clears them.
  port.line_errors |= next.errors;
  return HostFramingMatches(port.settings, next.baud_rate) ? next.byte : Garbled(next.byte);
}

bool SimulatedSerial::IsOpen(int com) const {
  return PortAt(com).open_handle.has_value();
}

const platform::Dcb& SimulatedSerial::LineSettings(int com) const {
  return PortAt(com).settings;
}

const platform::CommTimeouts& SimulatedSerial::Timeouts(int com) const {
  return PortAt(com).timeouts;
}

SimulatedSerial::Port& SimulatedSerial::PortAt(int com) {
  const auto found = ports_.find(com);
  if (found == ports_.end())
    throw std::out_of_range("no simulated device on COM" + std::to_string(com));
  return found->second;
}

const SimulatedSerial::Port& SimulatedSerial::PortAt(int com) const {
  // Goes through the non-const overload, which only looks the port up.
  return const_cast<SimulatedSerial*>(this)->PortAt(com);
}

void SimulatedSerial::MarkHandleDead(Port& port) {
  // A live open_handle always has its entry in handles_, so at() finds it.
  if (port.open_handle) handles_.at(*port.open_handle).dead = true;
  port.open_handle.reset();
}

// Returns false so callers can write return Fail(code).
bool SimulatedSerial::Fail(std::uint32_t code) {
  last_error_ = code;
  return false;
}

// An unknown handle is ERROR_INVALID_HANDLE, a dead one ERROR_GEN_FAILURE.
SimulatedSerial::Port* SimulatedSerial::LivePort(platform::PortHandle handle) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) {
    Fail(platform::kErrorInvalidHandle);
    return nullptr;
  }
  if (found->second.dead) {
    Fail(platform::kErrorGenFailure);
    return nullptr;
  }
  return &PortAt(found->second.com);
}

platform::PortHandle SimulatedSerial::CreateFileA(const char* device_name) {
  ++calls_;
  const auto com = ComNumberOf(device_name);
  const auto found = com ? ports_.find(*com) : ports_.end();
  // An unknown name and an unplugged adapter both fail as not found.
  if (found == ports_.end() || !found->second.plugged) {
    Fail(platform::kErrorFileNotFound);
    return platform::kInvalidHandle;
  }
  Port& port = found->second;
  // One handle per port: a second open is refused until the first is closed.
  if (port.open_handle) {
    Fail(platform::kErrorAccessDenied);
    return platform::kInvalidHandle;
  }
  // Handles count up from 1 and are not reused, so a stale handle never reaches a newer port.
  const platform::PortHandle handle = next_handle_++;
  handles_[handle] = {*com, false};
  port.open_handle = handle;
  return handle;
}

bool SimulatedSerial::GetCommState(platform::PortHandle handle, platform::Dcb& settings) {
  ++calls_;
  const Port* port = LivePort(handle);
  if (port == nullptr) return false;
  settings = port->settings;
  return true;
}

bool SimulatedSerial::SetCommState(platform::PortHandle handle, const platform::Dcb& settings) {
  ++calls_;
  Port* port = LivePort(handle);
  if (port == nullptr) return false;
  // Checked before the refusal, so invalid settings use up none of its counts.
  if (settings.BaudRate == 0 || settings.ByteSize < 5 || settings.ByteSize > 8 ||
      settings.Parity > 4 || settings.StopBits > 2) {
    return Fail(platform::kErrorInvalidParameter);
  }
  // With granted 1 and refused 2, the first request for that rate succeeds, the next two fail, and
  // every later one succeeds; other rates are never affected.
  if (auto& refusal = port->rate_refusal; refusal && refusal->rate == settings.BaudRate) {
    if (refusal->granted > 0) {
      --refusal->granted;
    } else if (refusal->refused > 0) {
      --refusal->refused;
      return Fail(platform::kErrorInvalidParameter);
    }
  }
  port->settings = settings;
  // Applied after storing, so GetCommState reports the substituted rate and later writes travel at
  // it.
  if (const auto& substitute = port->rate_substitute;
      substitute && substitute->asked == settings.BaudRate) {
    port->settings.BaudRate = substitute->given;
  }
  return true;
}

bool SimulatedSerial::GetCommTimeouts(platform::PortHandle handle,
                                      platform::CommTimeouts& timeouts) {
  ++calls_;
  const Port* port = LivePort(handle);
  if (port == nullptr) return false;
  timeouts = port->timeouts;
  return true;
}

bool SimulatedSerial::SetCommTimeouts(platform::PortHandle handle,
                                      const platform::CommTimeouts& timeouts) {
  ++calls_;
  Port* port = LivePort(handle);
  if (port == nullptr) return false;
  port->timeouts = timeouts;
  return true;
}

bool SimulatedSerial::PurgeComm(platform::PortHandle handle, std::uint32_t flags) {
  ++calls_;
  Port* port = LivePort(handle);
  if (port == nullptr) return false;
  // Only receive flags matter: a write hands its bytes to the device at once, leaving nothing to
  // purge on the transmit side.
  if ((flags & (platform::kPurgeRxAbort | platform::kPurgeRxClear)) != 0) {
    // Only what has arrived is discarded; bytes still on the line come later.
    const std::uint64_t now = clock_.NowMicroseconds();
    // The queue is in ready_at order, since line_free_at and packet_ends_at only grow, so stopping
    // at the first byte not yet arrived is enough.
    while (!port->to_host.empty() && port->to_host.front().ready_at <= now) {
      port->to_host.pop_front();
    }
  }
  return true;
}

bool SimulatedSerial::WriteFile(platform::PortHandle handle, const std::uint8_t* data,
                                std::uint32_t size, std::uint32_t& transferred) {
  ++calls_;
  ++write_calls_;
  transferred = 0;
  Port* port = LivePort(handle);
  if (port == nullptr) return false;
  // A stalled write advances the clock by its total write time-out and reports success with
  // nothing transferred.
  if (port->writes_stalled) {
    clock_.Advance(port->timeouts.WriteTotalTimeoutMultiplier * size +
                   port->timeouts.WriteTotalTimeoutConstant);
    return true;
  }
  for (; transferred < size; ++transferred) {
    LoaderDevice& device = *port->device;
    // Read per byte, so a rate the device switches to applies from the next byte on.
    const std::uint32_t rate = device.BaudRate();
    const std::uint8_t heard =
        HostFramingMatches(port->settings, rate) ? data[transferred] : Garbled(data[transferred]);
    // The device answers as the byte's last bit arrives; what it says is
    // known now, when it says it is set by the line.
    const std::uint64_t now = clock_.NowMicroseconds();
    // Each host byte takes one byte time from the later of now and the end of the previous one;
    // written while another is still on the line, it is heard one byte time after that one
    // finishes.
    port->host_line_free_at =
        std::max(now, port->host_line_free_at) + ByteTimeUs(port->settings.BaudRate);
    const std::uint64_t heard_at = port->host_line_free_at;
    // The first answer byte waits for the turnaround after the byte was heard.
    std::uint64_t next = heard_at + std::uint64_t{device.config().turnaround_ms} * 1000u;
    for (const SentByte& byte : device.ReceiveTimed(heard)) {
      // An at_once byte is timed from when the byte was heard plus its idle time, the others from
      // the previous answer byte or the turnaround; both wait for the device's line to be free.
      const std::uint64_t starts = byte.at_once
                                       ? std::max(heard_at + byte.idle_us, port->line_free_at)
                                       : std::max(next, port->line_free_at) + byte.idle_us;
      port->line_free_at = starts + ByteTimeUs(rate);
      port->to_host.push_back(
          {byte.byte, rate, Delivered(*port, port->line_free_at), port->garble_next});
      port->garble_next = 0;
      next = port->line_free_at;
    }
    // The byte that reaches the count is reported as transferred, the rest are not; Unplug then
    // discards the answer it produced and later calls on this handle fail.
    if (port->unplug_after && device.BytesReceived() >= *port->unplug_after) {
      ++transferred;
      Unplug(handles_.at(handle).com);
      break;
    }
  }
  return true;
}

bool SimulatedSerial::ReadFile(platform::PortHandle handle, std::uint8_t* buffer,
                               std::uint32_t size, std::uint32_t& transferred) {
  ++calls_;
  transferred = 0;
  Port* port = LivePort(handle);
  if (port == nullptr) return false;
  const platform::CommTimeouts& t = port->timeouts;
  // MAXDWORD interval without totals: only what is there already. All zero:
  // no time-out, so the read waits for whatever the device will still send.
  const bool immediate = t.ReadIntervalTimeout == kMaxDword && t.ReadTotalTimeoutMultiplier == 0 &&
                         t.ReadTotalTimeoutConstant == 0;
  // In milliseconds: with multiplier 100 and constant 1000, a one-byte read may wait 1100 ms.
  const std::uint64_t total =
      std::uint64_t{t.ReadTotalTimeoutMultiplier} * size + t.ReadTotalTimeoutConstant;
  const std::uint64_t start = clock_.NowMicroseconds();
  while (transferred < size) {
    const std::uint64_t now = clock_.NowMicroseconds();
    if (!port->to_host.empty() && port->to_host.front().ready_at <= now) {
      buffer[transferred++] = TakeByte(*port);
      continue;
    }
    if (immediate) break;
    // How much longer this read may wait; none when no time-out bounds it.
    std::optional<std::int64_t> limit;
    // The microseconds left of the total, which may be zero or negative once it is used up.
    if (total != 0) limit = static_cast<std::int64_t>(total * 1000u) - std::int64_t(now - start);
    // After the first byte, the wait is at most the interval time-out, when that is shorter than
    // what is left of the total.
    if (t.ReadIntervalTimeout != 0 && transferred > 0 &&
        (!limit || std::int64_t{t.ReadIntervalTimeout} * 1000 < *limit)) {
      limit = std::int64_t{t.ReadIntervalTimeout} * 1000;
    }
    if (!port->to_host.empty()) {
      const std::uint64_t until_next = port->to_host.front().ready_at - now;
      // Jump the clock straight to the next byte when it arrives within the limit.
      if (!limit || static_cast<std::int64_t>(until_next) <= *limit) {
        clock_.AdvanceMicroseconds(until_next);
        continue;
      }
    }
    // Nothing comes in time; without a bound nothing will ever come.
    if (limit && *limit > 0) clock_.AdvanceMicroseconds(static_cast<std::uint64_t>(*limit));
    break;
  }
  // A short or empty read still succeeds, as a time-out does.
  return true;
}

bool SimulatedSerial::BytesWaiting(platform::PortHandle handle, std::uint32_t& count) {
  ++calls_;
  count = 0;
  const Port* port = LivePort(handle);
  if (port == nullptr) return false;
  // What has arrived by now; bytes still on the line are not there yet.
  const std::uint64_t now = clock_.NowMicroseconds();
  // Counts only the arrived front of the queue, relying on its ready_at order.
  for (const InFlight& byte : port->to_host) {
    if (byte.ready_at > now) break;
    ++count;
  }
  return true;
}

bool SimulatedSerial::LineErrors(platform::PortHandle handle, std::uint32_t& errors) {
  ++calls_;
  errors = 0;
  Port* port = LivePort(handle);
  if (port == nullptr) return false;
  // Read and clear: only errors of bytes already taken are reported.
  errors = port->line_errors;
  port->line_errors = 0;
  return true;
}

bool SimulatedSerial::CloseHandle(platform::PortHandle handle) {
  ++calls_;
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return Fail(platform::kErrorInvalidHandle);
  // Dead handles close without LivePort; their port's open_handle was already reset and may now
  // belong to a newer handle, so it is left alone.
  if (!found->second.dead) PortAt(found->second.com).open_handle.reset();
  handles_.erase(found);
  return true;
}

}  // namespace sim
