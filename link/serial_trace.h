#pragma once
// A serial port that writes every byte passing through it to a trace, one
// line each, as it goes: "-> 80 1234.567 Connect". The direction and the
// byte read as the simulator's log prints them ("->" to the device, "<-"
// from it), then the milliseconds since the trace began, to the
// microsecond, and the link operation the byte belongs to, so the two sides
// of a run can be laid side by side and kst90-sim --replay can play the
// device's side again. A trace starts with its version line, "# kst90
// trace 2"; besides bytes it holds "rate R T op" when the port's rate
// changes, "purged N T op" when a purge drops N bytes that were never read
// and "errors M T op" when the port reports line errors (M: the CE_* bits,
// hexadecimal). Version 1 had no version line and whole milliseconds.
// docs/trace-format.md has the whole format.

#include <cstdint>
#include <ostream>
#include <string>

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
  // "word value time operation", for what is not a byte.
  void Note(const char* word, const std::string& value);
  std::string Elapsed();
  std::string OperationName() const;

  platform::SerialApi& serial_;
  platform::Clock& clock_;
  std::ostream& out_;
  const CP04* link_ = nullptr;
  std::uint64_t start_us_;
  std::uint32_t rate_ = 0;  // the port's rate as last set, 0 before
};
