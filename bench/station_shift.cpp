/*
 * Runs timed station shifts, one for each port count in turn. On each port a kst90-sim bench
 * passes run.units devices through, while one program in --station --json mode updates them.
 * RunShift counts end events from the program's output and times the shift to the last one. It
 * then stops the program and the sims, and checks each unit's dump against the fresh memories with
 * that unit's serial and the image written in. MeasureStationShifts prints a row per port count,
 * rated against the first one. It then repeats the largest count with a locked history file.
 */
#include "bench/station_shift.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bench/child.h"
#include "bench/memories.h"
#include "bench/sim_adapter.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace bench {
namespace {

constexpr const char* kEndEvent = "\"event\":\"end\"";
constexpr std::uint32_t kFirstSerial = 412345678;  // kst90-sim's, the first of a bench

// A device of the bench as it was switched on: a fresh one's memories with its serial number.
Memories Fresh(Memories memories, std::uint32_t serial) {
  // Stores the serial lowest byte first in data bytes 120 to 123: 412345678, which is 0x1893E54E,
  // stores 0x4E, 0xE5, 0x93 and 0x18.
  for (std::size_t i = 0; i < 4; ++i) memories.data[120 + i] = (serial >> (8 * i)) & 0xFF;
  return memories;
}

struct Shift {
  int ports = 0;
  int units = 0;  // ended
  int updated = 0;
  bool memories_ok = true;
  double seconds = 0;  // from the program's start to the last unit's end
  double cpu_seconds = 0;
  long waits = 0;  // the program's voluntary context switches
  int status = -1;
  std::string load{};
  std::size_t recorded = 0;  // receipts in the history and in its queue at the end
  // 24 units over 1800 s give 48 units an hour. A shift with no end event has seconds 0 and
  // reports 0.
  double PerHour() const { return seconds > 0 ? units * 3600.0 / seconds : 0; }
};

// Lines of a file, its head line left out when head.
std::size_t LinesOf(const fs::path& path, bool head) {
  std::ifstream file(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(file, line);) lines += line.empty() ? 0U : 1U;
  // Blank lines are not counted, and a missing file counts 0; head drops one line for the CSV's
  // header.
  return head && lines > 0 ? lines - 1 : lines;
}

// The history held locked by another program for as long as it lives.
class LockedHistory {
 public:
  explicit LockedHistory(const fs::path& data) {
    fs::create_directories(data / "kst90");
    // O_CLOEXEC keeps the locked descriptor out of the programs started later, so only this object
    // holds the flock. LOCK_EX waits until the lock is free.
    fd_ = ::open((data / "kst90" / "history.csv").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock the history");
  }
  ~LockedHistory() { ::close(fd_); }
  LockedHistory(const LockedHistory&) = delete;
  LockedHistory& operator=(const LockedHistory&) = delete;

 private:
  int fd_ = -1;
};

// data: with a history held locked there for the whole shift; empty: no history.
Shift RunShift(const StationShift& run, int ports, const Memories& fresh, const fs::path& dir,
               const fs::path& data = {}) {
  std::optional<LockedHistory> locked;
  // With data given, history is turned on and XDG_DATA_HOME is pointed at data before anything
  // starts. The lock is taken first, so the program meets a locked history from its first receipt.
  if (!data.empty()) {
    unsetenv("KST90_NO_HISTORY");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    locked.emplace(data);
  }
  UseComFolder(dir / "com");
  std::vector<std::unique_ptr<Child>> sims;
  for (int i = 0; i < ports; ++i) {
    const fs::path dump = dir / ("port" + std::to_string(i) + ".dump");
    sims.push_back(StartSimAdapter(run.bench.sim, run.bench.first_com + i, run.bench.turnaround,
                                   run.bench.variant,
                                   {"--dump", dump.string(), "--units", std::to_string(run.units),
                                    "--swap-time", std::to_string(run.swap_ms)}));
  }
  Shift shift{.ports = ports};
  const auto start = Clock::now();
  Child program(ProgramCommand(run.bench, {"--station", "--json"}, ports));
  // The shift is done once the program has printed ports x units end events. With 3 units, the
  // limit is 420 s.
  const auto total = static_cast<std::size_t>(ports * run.units);
  // A unit at 9600 takes under a minute; the limit only stops a shift that hangs.
  program.ReadUntil(kEndEvent, total, std::chrono::seconds(120 * run.units + 60));
  // Each end event's timestamp replaces the last one, so seconds runs to the final end event read.
  Clock::time_point last_end = start;
  for (const StampedLine& line : program.Lines()) {
    if (line.text.find(kEndEvent) == std::string::npos) continue;
    ++shift.units;
    if (line.text.find("\"outcome\":\"updated\"") != std::string::npos) {
      ++shift.updated;
    } else {
      std::cout << "not updated: " << line.text << "\n";  // what went wrong, as the program said
    }
    last_end = line.at;
  }
  shift.seconds = std::chrono::duration<double>(last_end - start).count();
  shift.load = LoadAverage();
  // The program is stopped only after its end events are read. The sims are stopped after it, so
  // their per-unit dumps, named .dump.1 up to .dump.N, are complete.
  program.Signal(SIGTERM);
  const Ended ended = program.Finish(120s);
  shift.status = ended.status;
  shift.cpu_seconds = std::chrono::duration<double>(ended.cpu).count();
  shift.waits = ended.waits;
  for (const auto& sim : sims) sim->Signal(SIGTERM);
  for (const auto& sim : sims) sim->Finish(10s);
  for (int i = 0; i < ports; ++i) {
    for (int unit = 1; unit <= run.units; ++unit) {
      const auto after =
          ReadDump(dir / ("port" + std::to_string(i) + ".dump." + std::to_string(unit)));
      // Unit n is expected to carry serial kFirstSerial + n - 1, with the image written over it.
      const Memories expected = AfterUpdate(
          Fresh(fresh, kFirstSerial + static_cast<std::uint32_t>(unit - 1)), run.bench.image);
      shift.memories_ok = shift.memories_ok && after && *after == expected;
    }
  }
  if (!data.empty()) {
    // The lock is released and history turned off again before the files are counted, so later
    // shifts run without one. recorded adds the history rows and the queued lines.
    locked.reset();
    setenv("KST90_NO_HISTORY", "1", 1);
    shift.recorded = LinesOf(data / "kst90" / "history.csv", true) +
                     LinesOf(data / "kst90" / "receipts.queue", false);
  }
  // With a locked history, a nonzero status alone does not print the program's output.
  if (shift.updated != static_cast<int>(total) || (ended.status != 0 && data.empty())) {
    for (const StampedLine& line : program.Lines()) std::cerr << line.text << "\n";
  }
  return shift;
}

}  // namespace

bool MeasureStationShifts(const StationShift& run) {
  const fs::path dir = TemporaryFolder();
  setenv("KST90_NO_HISTORY", "1", 1);
  const Memories fresh = FreshMemories(run.bench, dir / "fresh");

  char line[320];
  std::snprintf(line, sizeof line,
                "\nStation shifts: %d devices a port, swap %.1f s, variant %d, turnaround %d ms, "
                "%s, --verify\n"
                "ports  units  updated  memories   shift s  units/hour  x 1 port  CPU s/unit  "
                "waits/unit  status  load\n",
                run.units, run.swap_ms / 1000.0, run.bench.variant, run.bench.turnaround,
                ModeName(run.bench.rate).c_str());
  std::cout << line << std::flush;
  bool all_ok = true;
  // Set from the first port count's shift, the reference divides every later rate: 60 units an
  // hour on one port and 450 on eight give 7.50.
  double reference = 0;
  for (const int ports : run.port_counts) {
    const Shift shift = RunShift(run, ports, fresh, dir / ("ports" + std::to_string(ports)));
    if (reference == 0) reference = shift.PerHour();
    const auto per_unit = [&shift](double total) {
      return shift.units > 0 ? total / shift.units : 0.0;
    };
    std::snprintf(line, sizeof line,
                  "%5d  %5d  %7d  %-9s  %8.1f  %10.1f  %8.2f  %10.3f  %10.0f  %6d  %s\n", ports,
                  shift.units, shift.updated, shift.memories_ok ? "as HEX" : "DIFFERENT",
                  shift.seconds, shift.PerHour(), reference > 0 ? shift.PerHour() / reference : 0.0,
                  per_unit(shift.cpu_seconds), per_unit(static_cast<double>(shift.waits)),
                  shift.status, shift.load.c_str());
    std::cout << line << std::flush;
    all_ok = all_ok && shift.memories_ok && shift.status == 0 && shift.updated == ports * run.units;
  }
  // The most ports again, their history held locked by another program for
  // the whole shift: every receipt waits in the queue and none is lost, and
  // no port is slowed.
  const int most = run.port_counts.back();
  // The open shift serves only as the pace the locked one is compared with: 441 against 450 an
  // hour prints -2.0 %.
  const Shift open = RunShift(run, most, fresh, dir / "open");
  const Shift locked = RunShift(run, most, fresh, dir / "locked", dir / "locked" / "data");
  std::snprintf(line, sizeof line,
                "%d ports, history locked the whole shift: %.1f units/hour against %.1f without "
                "a history (%+.1f %%); %zu of %d receipts kept, status %d\n",
                most, locked.PerHour(), open.PerHour(),
                open.PerHour() > 0 ? 100.0 * (locked.PerHour() / open.PerHour() - 1) : 0.0,
                locked.recorded, locked.units, locked.status);
  std::cout << line;
  // The locked shift passes when every unit was updated and one receipt was kept per ended unit,
  // whatever its exit status.
  all_ok = all_ok && locked.memories_ok && locked.updated == most * run.units &&
           locked.recorded == static_cast<std::size_t>(locked.units);
  std::cout << "goal: units/hour of 8 ports at least 7.5 x one port's; CPU per unit at most 0.1 s; "
               "a locked history loses no receipt and slows the shift by 2 % at most\n"
            << std::flush;
  fs::remove_all(dir);
  return all_ok;
}

}  // namespace bench
