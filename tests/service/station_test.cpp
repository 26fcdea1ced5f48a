// The station in process: each port on its own simulated line that keeps
// the wire's pace, with its own virtual clock and thread, as the station
// serves it for a real shift. The shift ends once every port has ended
// its first unit; the end events, JSON lines, say how each unit ended.
#include "service/station.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/native_clock.h"
#include "testkit/simulated_machine.h"
#include "testkit/update_fixture.h"
#include "update/exit_status.h"
#include "update/firmware_images.h"
#include "update/outcome_table.h"
#include "update/pace.h"

namespace {

// What the station writes, read while its ports still write: every write
// and every read under one lock.
class SharedText final : public std::streambuf {
 public:
  std::string Text() {
    const std::lock_guard<std::mutex> guard(lock_);
    return text_;
  }
  // How many units the port has ended so far.
  int EndsOf(int port) {
    const std::string head =
        "{\"schema\":2,\"event\":\"end\",\"port\":\"COM" + std::to_string(port) + "\"";
    const std::lock_guard<std::mutex> guard(lock_);
    int ends = 0;
    for (auto at = text_.find(head); at != std::string::npos; at = text_.find(head, at + 1)) ++ends;
    return ends;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const std::lock_guard<std::mutex> guard(lock_);
    text_.push_back(traits_type::to_char_type(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::lock_guard<std::mutex> guard(lock_);
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::mutex lock_;
  std::string text_;
};

struct PortCase {
  const char* label;
  int port;
  sim::DeviceConfig device;
  sim::Faults faults;
  Outcome outcome;
};

// The port's serial layer, with the device switched off once the port's
// clock reaches off_at_ms: on the port's own thread, as it touches the line.
class PoweredUntil final : public platform::SerialApi {
 public:
  PoweredUntil(sim::SimulatedSerial& inner, platform::VirtualClock& clock,
               sim::LoaderDevice& device)
      : inner_(inner), clock_(clock), device_(device) {}
  std::uint32_t off_at_ms = UINT32_MAX;

  platform::PortHandle CreateFileA(const char* name) override {
    return Check(), inner_.CreateFileA(name);
  }
  bool GetCommState(platform::PortHandle p, platform::Dcb& s) override {
    return inner_.GetCommState(p, s);
  }
  bool SetCommState(platform::PortHandle p, const platform::Dcb& s) override {
    return inner_.SetCommState(p, s);
  }
  bool GetCommTimeouts(platform::PortHandle p, platform::CommTimeouts& t) override {
    return inner_.GetCommTimeouts(p, t);
  }
  bool SetCommTimeouts(platform::PortHandle p, const platform::CommTimeouts& t) override {
    return inner_.SetCommTimeouts(p, t);
  }
  bool PurgeComm(platform::PortHandle p, std::uint32_t f) override {
    return inner_.PurgeComm(p, f);
  }
  bool ReadFile(platform::PortHandle p, std::uint8_t* b, std::uint32_t n,
                std::uint32_t& got) override {
    return inner_.ReadFile(p, b, n, got);
  }
  bool WriteFile(platform::PortHandle p, const std::uint8_t* d, std::uint32_t n,
                 std::uint32_t& sent) override {
    return Check(), inner_.WriteFile(p, d, n, sent);
  }
  bool BytesWaiting(platform::PortHandle p, std::uint32_t& n) override {
    return inner_.BytesWaiting(p, n);
  }
  bool LineErrors(platform::PortHandle p, std::uint32_t& e) override {
    return inner_.LineErrors(p, e);
  }
  bool CloseHandle(platform::PortHandle p) override { return inner_.CloseHandle(p); }
  std::uint32_t GetLastError() override { return inner_.GetLastError(); }

 private:
  void Check() {
    if (clock_.Now() >= off_at_ms) device_.faults().silent = true;
  }
  sim::SimulatedSerial& inner_;
  platform::VirtualClock& clock_;
  sim::LoaderDevice& device_;
};

struct Line {
  explicit Line(const PortCase& c) : port(c.port), device(serial.AddDevice(c.port, c.device)) {
    device.faults() = c.faults;
  }
  int port;
  platform::VirtualClock clock;
  sim::SimulatedSerial serial{clock};
  sim::LoaderDevice& device;
  PoweredUntil wire{serial, clock, device};
};

// The shift's output, as JSON lines.
struct Station {
  explicit Station(const std::vector<PortCase>& cases) {
    for (const PortCase& c : cases) lines.push_back(std::make_unique<Line>(c));
  }

  // Until every port has ended a unit (or until over says so); the units
  // after that are cut short.
  int Run(const UpdateOptions& options, std::function<bool(const std::string&)> over = {}) {
    std::vector<int> ports;
    for (const auto& line : lines) ports.push_back(line->port);
    // A port that never gets there fails the test rather than hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto ending = [&, deadline] {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the shift did not end: " << text.Text();
        return ShiftEnd::CutShort;
      }
      if (over) return over(text.Text()) ? ShiftEnd::CutShort : ShiftEnd::None;
      for (const int port : ports) {
        if (text.EndsOf(port) == 0) return ShiftEnd::None;
      }
      return ShiftEnd::CutShort;
    };
    StationSettings settings{.options = options,
                             .record_history = false,
                             .ending = ending,
                             .ports = [ports] { return ports; },
                             .line_for =
                                 [&](int port) {
                                   for (const auto& line : lines) {
                                     if (line->port == port)
                                       return StationLine{line->wire, line->clock};
                                   }
                                   ADD_FAILURE() << "no line for COM" << port;
                                   return StationLine{lines[0]->wire, lines[0]->clock};
                                 }};
    StationOutput output(out, StationOutput::Form::Json);
    // The shift's own clock is the system's: its polls sleep, rather than spin.
    const auto clock = platform::CreateNativeClock();
    return RunStation(settings, *clock, system, output, errors);
  }

  // The port's first end event.
  std::string FirstEnd(int port) {
    const std::string head =
        "{\"schema\":2,\"event\":\"end\",\"port\":\"COM" + std::to_string(port) + "\"";
    std::istringstream all(text.Text());
    for (std::string line; std::getline(all, line);) {
      if (line.rfind(head, 0) == 0) return line;
    }
    return {};
  }

  std::vector<std::unique_ptr<Line>> lines;
  kst_test::FakeSystemServices system;
  SharedText text;
  std::ostream out{&text};
  std::ostringstream errors;
};

bool Stamped(const sim::LoaderDevice& device) {
  const auto& data = device.data();
  return data[sim::kVersionMajorAddress] == kInstalledMajor &&
         data[sim::kVersionMinorAddress] == kInstalledMinor;
}

// A stray after program word 300, in two of its timings, then a word lost
// a few words later, beside a healthy device, at the documented rate and
// at a fast one with no adapter latency: the faulty units end as
// transmission failures and their devices never hold the stamp; the
// healthy one is updated.
TEST(StationTest, AStrayThenALostWordNeverEndsStampedAndTheHealthyUnitPasses) {
  std::vector<PortCase> cases = {
      {"stray two byte times behind the reply, word 303 lost",
       3,
       {.version_major = 2, .version_minor = 4},
       {.stray_after_program_word = 300, .dropped_program_word = 303},
       Outcome::LinkFailure},
      {"stray during word 301, word 301 lost",
       4,
       {.version_major = 2, .version_minor = 4},
       {.stray_after_program_word = 300,
        .dropped_program_word = 301,
        .stray_during_next_command = true},
       Outcome::LinkFailure},
      {"healthy", 6, {.variant = 4}, {}, Outcome::Updated},
  };
  for (const std::int32_t rate : {0, 115200}) {
    SCOPED_TRACE(rate == 0 ? "9600" : "115200");
    const std::uint32_t line_rate = rate == 0 ? 9600 : static_cast<std::uint32_t>(rate);
    cases[0].faults.stray_delay_us = 2 * 11'000'000 / line_rate;
    Station station(cases);
    EXPECT_EQ(station.Run({.programming_rate = rate}), kExitTransmissionFailure);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].label);
      const std::string end = station.FirstEnd(cases[i].port);
      EXPECT_NE(end.find(std::string("\"outcome\":\"") + RowOf(cases[i].outcome).name + "\""),
                std::string::npos)
          << end;
      EXPECT_EQ(Stamped(station.lines[i]->device), cases[i].outcome == Outcome::Updated);
    }
  }
}

// A device left powered after its unit for a while answers the wake-ups
// all that time, and is still one unit: its port says to remove it, and
// only once two ticks in a row go unanswered that the next may come. The
// next never answers: after the whole power-on wait, the port says so.
TEST(StationTest, ADeviceLeftPoweredIsOneUnitAndNoAnswerAfterItIsTold) {
  Station station({{"left powered", 6, {.variant = 4}, {}, Outcome::Updated}});
  Line& line = *station.lines[0];
  line.wire.off_at_ms = 60'000;  // the unit takes about 25 s at 9600
  const std::string not_answering = "\"state\":\"not-answering\"";
  EXPECT_EQ(station.Run({},
                        [&](const std::string& text) {
                          return text.find(not_answering) != std::string::npos;
                        }),
            kExitUpdated);
  EXPECT_EQ(station.text.EndsOf(6), 1) << station.text.Text();
  EXPECT_TRUE(Stamped(line.device));
  const std::string text = station.text.Text();
  const auto removed = text.find("\"state\":\"removed\"");
  ASSERT_NE(removed, std::string::npos) << text;
  EXPECT_LT(removed, text.find(not_answering));
  // Removed no sooner than two silent ticks after it was switched off, and
  // not answering the whole wait after that.
  EXPECT_GE(line.clock.Now(),
            60'000u + 2 * kPowerOnTickMs + kPowerOnTicks * kPowerOnTickMs - kPowerOnTickMs);
}

// A device that sends bytes but never the loader's answer: no unit, and
// after two such ticks its port says it is not answering, long before the
// power-on wait would be over.
TEST(StationTest, BytesWithoutTheAnswerAreADeviceNotAnswering) {
  Station station({{"junk", 5, {}, {.garbage = true}, Outcome::PowerOnTimeout}});
  EXPECT_EQ(station.Run({},
                        [&](const std::string& text) {
                          return text.find("\"state\":\"not-answering\"") != std::string::npos;
                        }),
            kExitUpdated);
  EXPECT_EQ(station.text.EndsOf(5), 0) << station.text.Text();
  EXPECT_LT(station.lines[0]->clock.Now(), 3 * kPowerOnTickMs);
}

}  // namespace
