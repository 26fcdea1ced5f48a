#pragma once
// What every bench sets up around the program: a folder of its own, a COM
// folder in it for the program to find its ports in, and kst90-sim posing
// as the maker's adapter there; and how a run's mode and the machine's load
// are named in the tables.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/child.h"
#include "bench/memories.h"
#include "update/firmware_images.h"

namespace bench {

// The programs, the adapters and the image a run of several ports sets up:
// the ports from first_com on, kst90-sim behind each.
struct SimulatedBench {
  std::string program;
  std::string sim;
  int first_com = 60;
  int turnaround = 1;  // ms, the adapters'
  int rate = 0;        // 0: the default mode; else --baud RATE
  int variant = 1;
  const ImageRow* image = nullptr;
};

// A new folder under /tmp; throws std::runtime_error when none can be made.
std::filesystem::path TemporaryFolder();

// Makes folder (owner only: a COM folder others may write is ignored) and
// points KST90_COM_DIR at it, for the programs started from now on.
void UseComFolder(const std::filesystem::path& folder);

// kst90-sim attached as COM<com> behind the adapter, with more options
// after the common ones; throws std::runtime_error when it does not attach.
std::unique_ptr<Child> StartSimAdapter(const std::string& sim, int com, int turnaround, int variant,
                                       const std::vector<std::string>& more);

// The program's command for the bench's first `ports` ports: options, then
// --baud RATE in a faster mode, then --port COMn for each port.
std::vector<std::string> ProgramCommand(const SimulatedBench& bench,
                                        std::vector<std::string> options, int ports);

// What a device holds before any update: a fresh kst90-sim's dump, made in a
// COM folder of its own under dir. Throws std::runtime_error when the dump
// cannot be read.
Memories FreshMemories(const SimulatedBench& bench, const std::filesystem::path& dir);

// The mode for the tables: 0 the default one, else the rate of --baud.
std::string ModeName(int rate);

// The system's load averages over 1, 5 and 15 minutes.
std::string LoadAverage();

}  // namespace bench
