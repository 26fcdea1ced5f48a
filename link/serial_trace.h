#pragma once
// A serial port that writes every byte passing through it to a trace, one
// line each, as it goes: "-> 80 1234 Connect". The direction and the byte
// read as the simulator's log prints them ("->" to the device, "<-" from
// it), then the milliseconds since the trace began and the link operation
// the byte belongs to, so the two sides of a run can be laid side by side.

#include <cstdint>
#include <ostream>

#include "link/Com_p04.h"
#include "platform/clock.h"
#include "platform/serial_api.h"

class SerialTrace final : public platform::SerialApi {
 public:
  SerialTrace(platform::SerialApi& serial, platform::Clock& clock, std::ostream& out);

  // The link whose operations name the bytes; until then they go unnamed.
  void Follow(const CP04& link) { link_ = &link; }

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
  std::uint32_t GetLastError() override;

 private:
  void Record(const char* direction, const std::uint8_t* bytes, std::uint32_t count);

  platform::SerialApi& serial_;
  platform::Clock& clock_;
  std::ostream& out_;
  const CP04* link_ = nullptr;
  std::uint32_t start_;
};
