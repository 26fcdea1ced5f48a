#pragma once
// Serial ports served in process by simulated devices, on virtual time kept
// to the microsecond. Each COM number may hold one device behind a pluggable
// adapter. The line is as physical as a real one: a write returns at once,
// its bytes reach the device one byte time (11 bits at the host's rate)
// after another; each byte of the device's answer leaves after the
// turnaround (the first) or the one before, takes its own byte time at the
// device's rate, and is readable once the adapter passes it on. A read
// waits in virtual time: it moves the clock to the next byte, or by the
// whole read time-out (1100 ms for one byte with the link's time-outs) when
// nothing comes in time. Bytes framed differently on the two sides (rate,
// size, parity, stop bits) arrive as garbage, as on a real line.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/serial_api.h"
#include "platform/virtual_clock.h"
#include "simulator/loader_device.h"

namespace sim {

class SimulatedSerial final : public platform::SerialApi {
 public:
  explicit SimulatedSerial(platform::VirtualClock& clock);

  // Devices by COM number; adding to a taken number replaces the device.
  LoaderDevice& AddDevice(int com, DeviceConfig config = {});
  void RemoveDevice(int com);
  LoaderDevice& Device(int com);  // throws std::out_of_range for an empty number
  std::vector<int> ComNumbers() const;

  // The adapter pulled out: the open handle fails every call but CloseHandle
  // (ERROR_GEN_FAILURE) and opens fail (ERROR_FILE_NOT_FOUND) until PlugIn.
  void Unplug(int com);
  void PlugIn(int com);
  bool IsPlugged(int com) const;
  // Pulls the adapter out as soon as the device has received this many bytes.
  void UnplugAfterBytes(int com, std::size_t bytes_received);
  // Writes time out without sending anything, like a line held by flow control.
  void StallWrites(int com, bool stalled);
  // The adapter's driver grants `granted` more requests for a line rate,
  // then refuses the next `refused` ones (ERROR_INVALID_PARAMETER).
  void RefuseRate(int com, std::uint32_t rate, std::size_t granted, std::size_t refused);
  // The adapter's driver, asked for `asked`, sets `given` instead and reports
  // success (some Linux drivers keep the old rate, or 9600, so).
  void GiveRateInstead(int com, std::uint32_t asked, std::uint32_t given);
  // A USB adapter that passes what it received in packets: the first byte
  // into its empty buffer starts the latency timer, and every byte received
  // by the time the timer runs out reaches the host with it. 0: each byte
  // as it arrives, as a UART on the board does.
  void SetAdapterLatency(int com, std::uint32_t milliseconds);
  // The next byte the device sends reaches the host with these line errors
  // (kCe* bits), as LineErrors will report once it is read.
  void GarbleNextByte(int com, std::uint32_t errors);

  bool IsOpen(int com) const;
  // The settings and time-outs the port holds (the host's, once it set them).
  const platform::Dcb& LineSettings(int com) const;
  const platform::CommTimeouts& Timeouts(int com) const;
  // Serial API calls made so far, GetLastError excepted.
  std::size_t CallCount() const { return calls_; }
  std::size_t WriteCallCount() const { return write_calls_; }

  platform::PortHandle CreateFileA(const char* device_name) override;
  bool GetCommState(platform::PortHandle port, platform::Dcb& settings) override;
  bool SetCommState(platform::PortHandle port, const platform::Dcb& settings) override;
  bool GetCommTimeouts(platform::PortHandle port, platform::CommTimeouts& timeouts) override;
  bool SetCommTimeouts(platform::PortHandle port, const platform::CommTimeouts& timeouts) override;
  bool PurgeComm(platform::PortHandle port, std::uint32_t flags) override;
  bool ReadFile(platform::PortHandle port, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& transferred) override;
  bool WriteFile(platform::PortHandle port, const std::uint8_t* data, std::uint32_t size,
                 std::uint32_t& transferred) override;
  bool BytesWaiting(platform::PortHandle port, std::uint32_t& count) override;
  bool LineErrors(platform::PortHandle port, std::uint32_t& errors) override;
  bool CloseHandle(platform::PortHandle port) override;
  std::uint32_t GetLastError() override { return last_error_; }

 private:
  struct InFlight {
    std::uint8_t byte;
    std::uint32_t baud_rate;  // the device's rate when it sent the byte
    std::uint64_t ready_at;   // microsecond from which the host can read it
    std::uint32_t errors;     // line errors it came with
  };
  struct Port {
    std::unique_ptr<LoaderDevice> device;
    bool plugged = true;
    std::optional<std::size_t> unplug_after;
    bool writes_stalled = false;
    struct RateRefusal {
      std::uint32_t rate;
      std::size_t granted;
      std::size_t refused;
    };
    std::optional<RateRefusal> rate_refusal;
    struct RateSubstitute {
      std::uint32_t asked;
      std::uint32_t given;
    };
    std::optional<RateSubstitute> rate_substitute;
    platform::Dcb settings;
    platform::CommTimeouts timeouts{};
    std::optional<platform::PortHandle> open_handle;
    std::deque<InFlight> to_host;
    // Microseconds until which each side's sending line is busy.
    std::uint64_t host_line_free_at = 0;
    std::uint64_t line_free_at = 0;
    std::uint64_t latency_us = 0;
    std::uint64_t packet_ends_at = 0;  // when the adapter passes on its open packet
    std::uint32_t garble_next = 0;
    std::uint32_t line_errors = 0;  // seen by reads, until LineErrors reports them
  };

  Port& PortAt(int com);
  const Port& PortAt(int com) const;
  Port* LivePort(platform::PortHandle handle);  // sets the error when there is none
  bool Fail(std::uint32_t code);
  void MarkHandleDead(Port& port);
  // The byte the host takes off the front of port's input.
  std::uint8_t TakeByte(Port& port);
  // When a byte that arrived at the adapter at arrived reaches the host.
  std::uint64_t Delivered(Port& port, std::uint64_t arrived);

  platform::VirtualClock& clock_;
  std::map<int, Port> ports_;
  struct OpenHandle {
    int com;
    bool dead;  // its adapter was pulled out or its device removed
  };
  std::map<platform::PortHandle, OpenHandle> handles_;
  platform::PortHandle next_handle_ = 1;
  std::uint32_t last_error_ = 0;
  std::size_t calls_ = 0;
  std::size_t write_calls_ = 0;
};

}  // namespace sim
