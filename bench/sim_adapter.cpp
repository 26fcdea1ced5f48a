/*
 * Sets up the pieces every bench shares: a private temporary folder, a COM folder named through
 * KST90_COM_DIR, kst90-sim started as an adapter, and the program's command line. UseComFolder
 * must run before starting the sims and the program it is meant for, since children inherit the
 * environment when they start. FreshMemories shows that order.
 */
#include "bench/sim_adapter.h"

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace bench {

fs::path TemporaryFolder() {
  char pattern[] = "/tmp/kst90-bench-XXXXXX";
  // mkdtemp fills in the XXXXXX of pattern in place, so the returned path is the folder it made.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern;
}

void UseComFolder(const fs::path& folder) {
  fs::create_directories(folder);
  // Sets the mode to exactly 0700, replacing whatever the umask gave.
  fs::permissions(folder, fs::perms::owner_all);
  setenv("KST90_COM_DIR", folder.c_str(), 1);
}

std::unique_ptr<Child> StartSimAdapter(const std::string& sim, int com, int turnaround, int variant,
                                       const std::vector<std::string>& more) {
  std::vector<std::string> command{sim,
                                   "--com",
                                   std::to_string(com),
                                   "--as-adapter",
                                   "--turnaround",
                                   std::to_string(turnaround),
                                   "--variant",
                                   std::to_string(variant)};
  command.insert(command.end(), more.begin(), more.end());
  auto child = std::make_unique<Child>(command);
  // A sim that has not reported attaching within 10 s throws, rather than leave the program
  // without its port.
  if (!child->ReadUntil("attached as COM", 10s))
    throw std::runtime_error("kst90-sim did not attach");
  return child;
}

std::vector<std::string> ProgramCommand(const SimulatedBench& bench,
                                        std::vector<std::string> options, int ports) {
  std::vector<std::string> command{bench.program};
  command.insert(command.end(), options.begin(), options.end());
  // Rate 0 leaves --baud out, so the program keeps its default mode.
  if (bench.rate != 0) {
    command.push_back("--baud");
    command.push_back(std::to_string(bench.rate));
  }
  for (int i = 0; i < ports; ++i) {
    command.push_back("--port");
    command.push_back("COM" + std::to_string(bench.first_com + i));
  }
  return command;
}

Memories FreshMemories(const SimulatedBench& bench, const fs::path& dir) {
  UseComFolder(dir / "com");
  const fs::path dump = dir / "fresh.dump";
  const auto device = StartSimAdapter(bench.sim, bench.first_com, bench.turnaround, bench.variant,
                                      {"--dump", dump.string()});
  // Stopped at once, with no program attached, so the dump holds the memories of a device nothing
  // has touched.
  device->Signal(SIGTERM);
  device->Finish(10s);
  const std::optional<Memories> fresh = ReadDump(dump);
  if (!fresh) throw std::runtime_error("kst90-sim's dump could not be read");
  return *fresh;
}

std::string ModeName(int rate) {
  return rate == 0 ? "default (9600, a row a tick)"
                   : "rows back to back at " + std::to_string(rate);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace bench
