/*
 * Times one program updating a single kst90-sim device, then the same program updating several at
 * once, and checks each device's final memories against the HEX image. Each batch first dumps a
 * fresh device to get the state before the update. It then starts its own devices, runs the
 * program over their ports, and stops the devices so their dumps appear. Each dump is compared
 * with AfterUpdate of the fresh one.
 */
#include "bench/multi_device.h"

#include <stdlib.h>

#include <signal.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "bench/child.h"
#include "bench/memories.h"
#include "bench/sim_adapter.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace bench {
namespace {

// A COM folder of its own, and a kst90-sim attached in it for each device.
// The devices sleep between bytes rather than spin (--spin): several
// spinning devices would take the machine's processors from the program,
// which real devices never do.
class Devices {
 public:
  // UseComFolder moves KST90_COM_DIR from FreshMemories' folder to this one. The program, started
  // afterwards, inherits it together with KST90_NO_HISTORY.
  Devices(const ManyDevices& run, int count, const fs::path& dir) : dir_(dir) {
    UseComFolder(dir_ / "com");
    setenv("KST90_NO_HISTORY", "1", 1);
    for (int i = 0; i < count; ++i) {
      devices_.push_back(StartSimAdapter(run.bench.sim, run.bench.first_com + i,
                                         run.bench.turnaround, run.bench.variant,
                                         {"--dump", Dump(i).string()}));
    }
  }
  // Stops the devices, so that they write their dumps.
  void Stop() {
    for (const auto& device : devices_) device->Signal(SIGTERM);
    for (const auto& device : devices_) device->Finish(10s);
  }
  fs::path Dump(int i) const { return dir_ / ("device" + std::to_string(i) + ".dump"); }

 private:
  fs::path dir_;
  std::vector<std::unique_ptr<Child>> devices_;
};

struct Timed {
  double seconds = 0;
  int status = -1;
  bool memories_ok = true;
};

Timed RunBatch(const ManyDevices& run, int count, const fs::path& dir) {
  const Memories before = FreshMemories(run.bench, dir / "fresh");
  Devices devices(run, count, dir / "run");
  // The clock starts just before the program and is read once it has finished, so starting and
  // stopping the devices is not timed.
  const auto start = Clock::now();
  Child program(ProgramCommand(run.bench, {"--quiet"}, count));
  const Ended ended = program.Finish(300s);
  Timed timed{std::chrono::duration<double>(Clock::now() - start).count(), ended.status, true};
  // Devices are stopped only after the program, so their dumps hold the memories the update left.
  devices.Stop();
  for (int i = 0; i < count; ++i) {
    const std::optional<Memories> after = ReadDump(devices.Dump(i));
    // One missing or differing dump makes memories_ok false for the whole batch.
    timed.memories_ok =
        timed.memories_ok && after && *after == AfterUpdate(before, run.bench.image);
  }
  if (ended.status != 0) {
    for (const StampedLine& line : program.Lines()) std::cerr << line.text << "\n";
  }
  return timed;
}

}  // namespace

bool MeasureManyDevices(const ManyDevices& run) {
  const fs::path dir = TemporaryFolder();
  const Timed one = RunBatch(run, 1, dir / "one");
  // The ratio printed below divides the batch's time by one device's: 42 s against 40 s gives
  // 1.05, within the 1.10 goal.
  const Timed many = RunBatch(run, run.devices, dir / "many");
  fs::remove_all(dir);

  char line[240];
  std::snprintf(line, sizeof line,
                "\n%d devices at once, variant %d, turnaround %d ms, %s\n"
                "one device %8.3f s (status %d, memories %s)\n"
                "%d devices %8.3f s (status %d, memories %s)\n"
                "ratio %.3f (goal 1.10 at most)\n",
                run.devices, run.bench.variant, run.bench.turnaround,
                ModeName(run.bench.rate).c_str(), one.seconds, one.status,
                one.memories_ok ? "as the HEX file" : "DIFFERENT", run.devices, many.seconds,
                many.status, many.memories_ok ? "as the HEX file" : "DIFFERENT",
                many.seconds / one.seconds);
  std::cout << line << std::flush;
  return one.status == 0 && many.status == 0 && one.memories_ok && many.memories_ok;
}

}  // namespace bench
