#pragma once
// A port's serial layer as the station sees it: every call passed on, the
// bytes read counted, so that a port can tell a line that carries bytes
// but never the loader's answer from one that stays silent.

#include <cstdint>

#include "platform/serial_api.h"

class StationLineWatch final : public platform::SerialApi {
 public:
  explicit StationLineWatch(platform::SerialApi& inner) : inner_(inner) {}

  // The bytes read since the port was first opened.
  std::uint64_t BytesRead() const { return bytes_read_; }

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
  platform::SerialApi& inner_;
  std::uint64_t bytes_read_ = 0;
};
