// kst90-bench: whole updates in real time through the program's terminal
// front end against kst90-sim pacing a serial line, with one table per
// image, adapter turnaround and mode (the documented 9600 baud in ticks, or
// a faster rate with the rows back to back): bytes, floors, measured times
// and ratios.

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/child.h"
#include "bench/floors.h"
#include "bench/idle_latency.h"
#include "bench/multi_device.h"
#include "bench/sim_adapter.h"
#include "bench/station_shift.h"
#include "update/firmware_images.h"
#include "wizard/step_table.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace bench {
namespace {

constexpr const char* kUsage =
    "usage: kst90-bench [options]\n"
    "  --program PATH        the wizard (default: the one built beside this program)\n"
    "  --sim PATH            kst90-sim (default: the one built beside this program)\n"
    "  --turnaround LIST     adapter turnarounds in ms, comma-separated (0,1,16)\n"
    "  --image LIST          images, a and/or b, comma-separated (a,b)\n"
    "  --runs N              runs of each combination (1)\n"
    "  --com N               the COM number the device is attached as (60)\n"
    "  --front-end LIST      terminal and/or gtk, comma-separated (terminal); gtk needs\n"
    "                        a display (xvfb-run) and xdotool\n"
    "  --mode LIST           default (9600 baud, a row a tick), fast (--fast, 115200)\n"
    "                        or a rate for --baud, comma-separated (default,fast)\n"
    "  --verify off|on|both  the program's --verify (off); both: each mode without,\n"
    "                        then with it, and the read-back's cost\n"
    "  --hold-idle on|off    keep the processors out of their idle states while\n"
    "                        measuring, through /dev/cpu_dma_latency (on)\n"
    "  --devices N           N devices at once from one program (--port for each,\n"
    "                        --quiet), timed against one device alone, every\n"
    "                        device's memories checked against its HEX file (1)\n"
    "  --station             with --devices N: station shifts (--station) on 1, 4 and 8\n"
    "                        ports as far as N goes, and N, each port a bench of\n"
    "                        devices; units per hour against one port's, CPU per\n"
    "                        unit, every unit's memories checked against its HEX file\n"
    "  --units N             with --station, devices on each port (3)\n"
    "  --receipts-to URI     with --station, the largest shift again with the\n"
    "                        history, without and with --receipts-to URI\n"
    "  --swap-time MS        with --station, from one device's leave to the next\n"
    "                        one's power-on (5000)\n";

// The wizard's timer on the power-on wait, the device check and programming.
constexpr std::chrono::milliseconds kPowerOnTick{interval_ms::kPowerOn};
constexpr std::chrono::milliseconds kCheckTick{interval_ms::kDeviceCheck};
constexpr std::chrono::milliseconds kRowTick{interval_ms::kProgramming};

struct Image {
  char name;
  int variant;
  const ImageRow* rows;
};

struct Options {
  std::string program = KST_PROGRAM;
  std::string sim = KST_SIM;
  std::vector<int> turnarounds{0, 1, 16};
  std::vector<Image> images{{'A', 1, FirmwareImageA}, {'B', 4, FirmwareImageB}};
  std::vector<std::string> front_ends{"terminal"};
  std::vector<int> rates{0, 115200};  // 0: the default mode
  int runs = 1;
  int com = 60;
  int devices = 1;
  bool hold_idle = true;
  std::vector<bool> verify{false};  // the program's --verify, each in turn
  bool station = false;
  std::string receipts_to;  // --receipts-to: the station's shift compared with it
  int units = 3;
  int swap_ms = 5000;
};

std::optional<std::vector<int>> Numbers(std::string_view text) {
  std::vector<int> numbers;
  while (!text.empty()) {
    const std::string_view item = text.substr(0, text.find(','));
    int value = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (error != std::errc() || end != item.data() + item.size() || value < 0) return std::nullopt;
    numbers.push_back(value);
    text.remove_prefix(std::min(text.size(), item.size() + 1));
  }
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--station") {
      o.station = true;
      continue;
    }
    if (arg == "--help" || i + 1 >= argc) {
      std::cerr << (arg == "--help" ? "" : "kst90-bench: " + std::string(arg) + " needs a value\n")
                << kUsage;
      return std::nullopt;
    }
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--program") {
      o.program = value;
    } else if (arg == "--sim") {
      o.sim = value;
    } else if (arg == "--turnaround") {
      const auto list = Numbers(value);
      ok = list.has_value();
      if (ok) o.turnarounds = *list;
    } else if (arg == "--image") {
      o.images.clear();
      for (const char c : value) {
        if (c == 'a' || c == 'A') {
          o.images.push_back({'A', 1, FirmwareImageA});
        } else if (c == 'b' || c == 'B') {
          o.images.push_back({'B', 4, FirmwareImageB});
        } else {
          ok = ok && c == ',';
        }
      }
      ok = ok && !o.images.empty();
    } else if (arg == "--front-end") {
      o.front_ends.clear();
      for (std::string_view rest = value; ok && !rest.empty();) {
        const std::string_view item = rest.substr(0, rest.find(','));
        ok = item == "terminal" || item == "gtk";
        o.front_ends.emplace_back(item);
        rest.remove_prefix(std::min(rest.size(), item.size() + 1));
      }
      ok = ok && !o.front_ends.empty();
    } else if (arg == "--mode") {
      o.rates.clear();
      for (std::string_view rest = value; ok && !rest.empty();) {
        const std::string_view item = rest.substr(0, rest.find(','));
        if (item == "default" || item == "fast") {
          o.rates.push_back(item == "fast" ? 115200 : 0);
        } else {
          const auto rate = Numbers(item);
          ok = rate && rate->size() == 1 && rate->front() > 0;
          if (ok) o.rates.push_back(rate->front());
        }
        rest.remove_prefix(std::min(rest.size(), item.size() + 1));
      }
      ok = ok && !o.rates.empty();
    } else if (arg == "--hold-idle") {
      ok = value == "on" || value == "off";
      o.hold_idle = value == "on";
    } else if (arg == "--verify") {
      ok = value == "off" || value == "on" || value == "both";
      o.verify =
          value == "both" ? std::vector<bool>{false, true} : std::vector<bool>{value == "on"};
    } else if (arg == "--receipts-to") {
      o.receipts_to = value;
    } else if (arg == "--units" || arg == "--swap-time") {
      const auto list = Numbers(value);
      ok = list && list->size() == 1 && (list->front() > 0 || arg == "--swap-time");
      if (ok) (arg == "--units" ? o.units : o.swap_ms) = list->front();
    } else if (arg == "--runs" || arg == "--com" || arg == "--devices") {
      const auto list = Numbers(value);
      ok = list && list->size() == 1 && list->front() > 0;
      if (ok) (arg == "--runs" ? o.runs : arg == "--com" ? o.com : o.devices) = list->front();
    } else {
      std::cerr << "kst90-bench: unknown option " << arg << "\n" << kUsage;
      return std::nullopt;
    }
    if (!ok) {
      std::cerr << "kst90-bench: bad value for " << arg << "\n" << kUsage;
      return std::nullopt;
    }
  }
  return o;
}

struct TimedByte {
  Clock::time_point at;
  bool to_device;
  int byte;
};

std::vector<TimedByte> ReadTimeline(const fs::path& file) {
  std::vector<TimedByte> timeline;
  std::ifstream in(file);
  long long ns = 0;
  std::string direction;
  std::string byte;
  while (in >> ns >> direction >> byte) {
    timeline.push_back({Clock::time_point(std::chrono::nanoseconds(ns)), direction == "->",
                        std::stoi(byte, nullptr, 16)});
  }
  return timeline;
}

// What one run left behind.
struct Run {
  std::optional<Clock::time_point> connection;  // Connection pressed
  std::optional<Clock::time_point> result;      // the result screen shown, where seen
  Ended ended{-1, {}, 0};
  std::vector<TimedByte> timeline;
  std::vector<StampedLine> transcript;
};

// The boundaries of the update on the device's side: the ready byte (the
// power-on wait is over), the acknowledgement of 144 (the check is over)
// and the last answer before 145 (the version stamp: programming is over).
struct Boundaries {
  std::optional<Clock::time_point> ready, started, stamped;
};

Boundaries FindBoundaries(const std::vector<TimedByte>& timeline, Clock::time_point from) {
  Boundaries b;
  bool start_sent = false;
  std::optional<Clock::time_point> last_answer;
  for (const TimedByte& t : timeline) {
    if (t.at < from) continue;
    if (!t.to_device) last_answer = t.at;
    if (!b.ready) {
      if (!t.to_device && t.byte == 129) b.ready = t.at;
    } else if (!b.started) {
      if (t.to_device) start_sent = t.byte == 144;
      if (!t.to_device && start_sent && t.byte == 132) b.started = t.at;
    } else if (t.to_device && t.byte == 145) {
      b.stamped = last_answer;
      break;
    }
  }
  return b;
}

// What each program-word exchange costs beyond the line and the turnaround:
// from its command reaching the device to the next word's command reaching
// it, less 10 bytes and one turnaround. That is the host's reaction to the
// acknowledgement and the simulator's own lateness, plus any time the
// machine ran neither.
struct WordCosts {
  Seconds mean{0};
  Seconds median{0};
  Seconds p90{0};
  std::size_t stalls = 0;  // words over kStall
  Seconds stalled{0};      // their cost beyond the median
  Seconds row_switch{0};   // median cost of a row's last word: the wait for the next tick, if any
};

// Twenty times and more what a word costs while both processes run: such a
// word waited for a processor.
constexpr Seconds kStall = std::chrono::milliseconds(2);

// first_of_row: for each program word of the image in order, whether it
// opens its row; the word before such a word holds the wait for the tick.
WordCosts ProgramWordCosts(const std::vector<TimedByte>& timeline, Clock::time_point from,
                           Clock::time_point to, const std::vector<bool>& first_of_row,
                           Seconds byte_time, Seconds turnaround) {
  std::vector<Clock::time_point> commands;
  for (const TimedByte& t : timeline) {
    if (t.at >= from && t.at <= to && t.to_device && t.byte == 141) commands.push_back(t.at);
  }
  const Seconds line = 10 * byte_time + turnaround;
  std::vector<Seconds> costs;
  std::vector<Seconds> switches;
  for (std::size_t word = 1; word < commands.size() && word < first_of_row.size(); ++word) {
    const Seconds cost = commands[word] - commands[word - 1] - line;
    (first_of_row[word] ? switches : costs).push_back(cost);
  }
  if (costs.empty() || switches.empty()) return {};
  std::sort(costs.begin(), costs.end());
  std::sort(switches.begin(), switches.end());
  WordCosts r;
  Seconds sum{0};
  for (const Seconds cost : costs) sum += cost;
  r.mean = sum / static_cast<double>(costs.size());
  r.median = costs[costs.size() / 2];
  r.p90 = costs[costs.size() * 9 / 10];
  for (const Seconds cost : costs) {
    if (cost <= kStall) continue;
    ++r.stalls;
    r.stalled += cost - r.median;
  }
  r.row_switch = switches[switches.size() / 2];
  return r;
}

// What each data byte costs beyond its floor (the longer of its bytes with
// the turnaround and the 10 ms pause): from one data write's command
// reaching the device to the next one's, the median, over the writes that
// follow one another within a row. Below zero where the pause ends before
// its whole milliseconds have passed, as a tick counter read part way
// through its first millisecond lets it.
std::optional<Seconds> DataByteCostMedian(const std::vector<TimedByte>& timeline,
                                          Clock::time_point from, Clock::time_point to,
                                          Seconds byte_time, Seconds turnaround) {
  std::vector<Clock::time_point> commands;
  for (const TimedByte& t : timeline) {
    if (t.at >= from && t.at <= to && t.to_device && t.byte == 139) commands.push_back(t.at);
  }
  const Seconds floor =
      std::max<Seconds>(std::chrono::milliseconds(10), 6 * byte_time + turnaround);
  std::vector<Seconds> costs;
  for (std::size_t k = 1; k < commands.size(); ++k)
    costs.push_back(commands[k] - commands[k - 1] - floor);
  if (costs.empty()) return std::nullopt;
  std::sort(costs.begin(), costs.end());
  return costs[costs.size() / 2];
}

// One phase of the update.
struct Phase {
  const char* name;
  Seconds pacing;      // what the steps' timers take at the least
  Seconds tick_floor;  // the timers and the exchanges inside the ticks together
  std::optional<Clock::time_point> from, to;
  Seconds byte_time = kByteTime;  // at the line rate of most of the phase's bytes
};

void PrintRow(const Phase& phase, const std::vector<TimedByte>& timeline) {
  std::size_t out = 0, in = 0;
  if (phase.from && phase.to) {
    for (const TimedByte& byte : timeline) {
      if (byte.at <= *phase.from || byte.at > *phase.to) continue;
      ++(byte.to_device ? out : in);
    }
  }
  const Seconds wire = static_cast<double>(out + in) * phase.byte_time;
  const Seconds floor = std::max(wire, phase.pacing);
  char line[200];
  if (phase.from && phase.to) {
    const Seconds wall = *phase.to - *phase.from;
    std::snprintf(line, sizeof line, "%-19s %9zu %8zu %8.3f %8.3f %8.3f %10.3f %6.3f %6.3f\n",
                  phase.name, out, in, wire.count(), phase.pacing.count(), phase.tick_floor.count(),
                  wall.count(), wall / floor, wall / phase.tick_floor);
  } else {
    std::snprintf(line, sizeof line, "%-19s %9s %8s %8s %8.3f %8.3f %10s %6s %6s\n", phase.name,
                  "-", "-", "-", phase.pacing.count(), phase.tick_floor.count(), "-", "-", "-");
  }
  std::cout << line;
}

// A temporary COM directory and Windows directory for one run, with the
// device attached to it.
class Bench {
 public:
  Bench(const Options& options, const Image& image, int turnaround) {
    dir_ = TemporaryFolder();
    UseComFolder(dir_ / "com");
    fs::create_directory(dir_ / "windows");
    setenv("KST90_WINDOWS_DIR", (dir_ / "windows").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(),
           1);  // keeps its runs out of the user's history
    device_ = StartSimAdapter(options.sim, options.com, turnaround, image.variant,
                              {"--timeline", (dir_ / "timeline").string(), "--spin"});
  }
  ~Bench() {
    device_.reset();
    fs::remove_all(dir_);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  std::vector<TimedByte> StopDevice() {
    device_->Signal(SIGTERM);
    device_->Finish(10s);
    return ReadTimeline(dir_ / "timeline");
  }

 private:
  fs::path dir_;
  std::unique_ptr<Child> device_;
};

// The program's options for a mode: none for the default one, --baud RATE;
// --verify when asked.
std::vector<std::string> ModeOptions(int rate, bool verify) {
  std::vector<std::string> options;
  if (rate != 0) options = {"--baud", std::to_string(rate)};
  if (verify) options.emplace_back("--verify");
  return options;
}

Run RunTerminal(const Options& options, Bench& bench, int rate, bool verify) {
  Run run;
  std::vector<std::string> command{
      options.program, "--terminal", "--lang", "en", "--port", "COM" + std::to_string(options.com),
      "--yes"};
  for (std::string& option : ModeOptions(rate, verify)) command.push_back(std::move(option));
  Child program(command);
  run.ended = program.Finish(180s);
  run.timeline = bench.StopDevice();
  run.transcript = program.Lines();
  for (const StampedLine& line : run.transcript) {
    if (!run.connection && line.text.find("Step n\xC2\xB0 7 of 10") != std::string::npos) {
      run.connection = line.at;
    }
    if (!run.result && line.text.find("Step n\xC2\xB0 10 of 10") != std::string::npos) {
      run.result = line.at;
    }
  }
  return run;
}

// Runs a command to its end; true when it succeeded.
bool RunCommand(const std::vector<std::string>& command) {
  Child child(command);
  return child.Finish(10s).status == 0;
}

// The GTK front end on the display in $DISPLAY, driven by mouse clicks on
// its window as a user would make them: Next four times to the port step,
// where the adapter is already chosen, Next, then Connection, which stands
// in the same place. The program does not end by itself on the result
// screen: it is stopped once the update has had ample time.
Run RunGtk(const Options& options, Bench& bench, Seconds expected, int rate, bool verify) {
  Run run;
  // The window's loop says how long it is held (forms/gtk/loop_hold.h).
  std::vector<std::string> command{"env", "KST90_LOOP_HOLD=1", options.program, "--lang", "en"};
  for (std::string& option : ModeOptions(rate, verify)) command.push_back(std::move(option));
  Child program(command);
  // The centre of ButtonSuivant, in the window's client coordinates.
  const auto click_next = [pid = std::to_string(program.Pid())] {
    return RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--pid", pid, "--name", ".",
                       "mousemove", "--window", "%1", "528", "394", "click", "1"});
  };
  bool driven = true;
  for (int i = 0; i < 4 && driven; ++i) {
    driven = click_next();
    std::this_thread::sleep_for(300ms);
  }
  // The port list follows the port map once a second.
  std::this_thread::sleep_for(1500ms);
  driven = driven && click_next();
  std::this_thread::sleep_for(300ms);
  if (driven) {
    run.connection = Clock::now();
    driven = click_next();
  }
  if (!driven) run.connection.reset();
  if (driven) {
    std::this_thread::sleep_until(
        *run.connection + std::chrono::duration_cast<Clock::duration>(expected * 1.25) + 5s);
  }
  program.Signal(SIGTERM);
  run.ended = program.Finish(10s);
  run.timeline = bench.StopDevice();
  run.transcript = program.Lines();
  return run;
}

// The longest time the window's loop was held in each step of the update,
// from its "loop held MS ms at S s" lines (S when the hold began, on the
// steady clock, which the program and the benchmark share).
void PrintLoopHolds(const std::vector<StampedLine>& transcript, const Boundaries& b,
                    const std::optional<Clock::time_point>& connection) {
  struct Step {
    const char* name;
    std::optional<Clock::time_point> from, to;
    double longest_ms = -1;
  };
  Step steps[] = {{"steps 1-6", std::nullopt, connection},
                  {"power-on wait", connection, b.ready},
                  {"device check", b.ready, b.started},
                  {"programming", b.started, b.stamped},
                  {"result", b.stamped, std::nullopt}};
  bool any = false;
  for (const StampedLine& line : transcript) {
    double held_ms = 0;
    double at_s = 0;
    if (std::sscanf(line.text.c_str(), "loop held %lf ms at %lf s", &held_ms, &at_s) != 2) continue;
    any = true;
    const Clock::time_point at{std::chrono::duration_cast<Clock::duration>(Seconds(at_s))};
    for (Step& step : steps) {
      if ((step.from && at <= *step.from) || (step.to && at > *step.to)) continue;
      if (!step.from && !step.to) continue;
      step.longest_ms = std::max(step.longest_ms, held_ms);
    }
  }
  if (!any) return;
  std::cout << "window loop held at most, ms:";
  for (const Step& step : steps) {
    char cell[64];
    if (step.longest_ms < 0) {
      std::snprintf(cell, sizeof cell, "  %s -", step.name);
    } else {
      std::snprintf(cell, sizeof cell, "  %s %.1f", step.name, step.longest_ms);
    }
    std::cout << cell;
  }
  std::cout << "\n";
}

// One whole update and its table; its programming phase in seconds, none
// when it did not reach the result.
std::optional<double> Measure(const Options& options, const Image& image, int turnaround, int rate,
                              bool verify, int run_number, const std::string& front_end) {
  const std::string load_before = LoadAverage();
  const double stolen_before = StolenSeconds();
  // The floors, from the image and the line.
  const Seconds t = std::chrono::milliseconds(turnaround);
  const std::vector<const char*> rows = ImageRows(image.rows);
  // Programming: in the default mode a row a tick, each tick running its
  // row to the end; in a faster one the change of rate, then the rows back
  // to back at the new rate, with no timer in between.
  const Seconds byte_time = rate == 0 ? kByteTime : ByteTime(rate);
  const auto programming_floor = [&](Seconds per_exchange) {
    std::vector<Seconds> works;
    for (const char* row : rows) works.push_back(RowWork(row, per_exchange, byte_time));
    if (rate != 0) {
      Seconds sum = RateSwitchWork(per_exchange, byte_time);
      for (const Seconds work : works) sum += work;
      return sum;
    }
    return TickedFloor(works, kRowTick);
  };
  const Seconds programming_ticks = programming_floor(t);
  const Seconds row_pacing =
      rate == 0 ? static_cast<double>(rows.size()) * Seconds(kRowTick) : Seconds(0);
  // Power-on: the first tick, a purge of one second, the wake-up and its
  // answer. Check: four ticks, the last one
  // unlocking and starting programming (two commands, two answers).
  const Seconds power_on_pacing = Seconds(kPowerOnTick) + Seconds(1000ms);
  const Seconds power_on_ticks = power_on_pacing + 2 * kByteTime + t;
  const Seconds check_pacing = 4 * Seconds(kCheckTick);
  const Seconds check_ticks = check_pacing + 2 * (2 * kByteTime + t);
  const Seconds total_ticks = power_on_ticks + check_ticks + programming_ticks;

  Bench bench(options, image, turnaround);
  const Run run = front_end == "gtk" ? RunGtk(options, bench, total_ticks, rate, verify)
                                     : RunTerminal(options, bench, rate, verify);
  Boundaries b;
  if (run.connection) b = FindBoundaries(run.timeline, *run.connection);
  const Phase phases[] = {
      {"power-on wait", power_on_pacing, power_on_ticks, run.connection, b.ready},
      {"device check", check_pacing, check_ticks, b.ready, b.started},
      {"programming", row_pacing, programming_ticks, b.started, b.stamped, byte_time},
      {"connection->result", power_on_pacing + check_pacing + row_pacing, total_ticks,
       run.connection, b.stamped},
  };

  std::cout << "\n"
            << front_end << "  image " << image.name << " (" << rows.size() << " rows, variant "
            << image.variant << ")  turnaround " << turnaround << " ms  " << ModeName(rate)
            << (verify ? "  --verify" : "") << "  run " << run_number << "/" << options.runs
            << "  load " << load_before << " -> " << LoadAverage() << "\n";
  std::cout << "phase               bytes out bytes in   wire s pacing s   tick s measured s"
               "    max   tick\n";
  for (const Phase& phase : phases) PrintRow(phase, run.timeline);
  if (front_end == "gtk") PrintLoopHolds(run.transcript, b, run.connection);
  char tail[320];
  const double screen_lag = run.result && b.stamped
                                ? std::chrono::duration<double>(*run.result - *b.stamped).count()
                                : -1.0;
  std::snprintf(tail, sizeof tail,
                "program CPU s %.3f  exit status %d  result screen lag s %.3f  stolen s %.2f\n",
                std::chrono::duration<double>(run.ended.cpu).count(), run.ended.status, screen_lag,
                StolenSeconds() - stolen_before);
  std::cout << tail;
  if (b.started && b.stamped) {
    const WordCosts w = ProgramWordCosts(run.timeline, *b.started, *b.stamped,
                                         FirstWordsOfRows(rows), byte_time, t);
    const Seconds measured = *b.stamped - *b.started;
    const Seconds with_median = programming_floor(t + w.median);
    std::snprintf(tail, sizeof tail,
                  "per word beyond line and turnaround ms: mean %.3f median %.3f p90 %.3f  "
                  "last of a row %.3f\n"
                  "stalls (words over %.0f ms) %zu, %.3f s  measured less the stalls %.3f s: "
                  "%.3f of tick, %.3f of tick with the median (%.3f s)\n",
                  w.mean.count() * 1000, w.median.count() * 1000, w.p90.count() * 1000,
                  w.row_switch.count() * 1000, kStall.count() * 1000, w.stalls, w.stalled.count(),
                  (measured - w.stalled).count(), (measured - w.stalled) / programming_ticks,
                  (measured - w.stalled) / with_median, with_median.count());
    std::cout << tail;
  }
  if (b.started && b.stamped) {
    if (const auto data = DataByteCostMedian(run.timeline, *b.started, *b.stamped, byte_time, t)) {
      std::snprintf(tail, sizeof tail, "per data byte beyond its floor ms: median %.3f\n",
                    data->count() * 1000);
      std::cout << tail;
    }
  }
  // The figure the benchmark is run for, with what it cost and what else ran.
  if (b.started && b.stamped) {
    std::snprintf(tail, sizeof tail,
                  "summary: programming %.3f of the tick floor, program CPU %.3f s, load %s\n",
                  (*b.stamped - *b.started) / programming_ticks,
                  std::chrono::duration<double>(run.ended.cpu).count(), LoadAverage().c_str());
    std::cout << tail;
  }
  std::cout << std::flush;
  // The GTK program is stopped by a signal; the device tells whether it got through.
  const bool complete = (front_end == "gtk" || run.ended.status == 0) && b.stamped.has_value();
  if (!complete) {
    std::cerr << "kst90-bench: the update did not reach the result screen; the program wrote:\n";
    for (const StampedLine& line : run.transcript) std::cerr << line.text << "\n";
    return std::nullopt;
  }
  return std::chrono::duration<double>(*b.stamped - *b.started).count();
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const std::optional<bench::Options> options = bench::Parse(argc, argv);
  if (!options) return 2;
  const bench::IdleLatencyHold idle_hold(options->hold_idle);
  std::cout << "kst90-bench: 8E1, byte time at 9600 baud " << bench::kByteTime.count() * 1000
            << " ms; wire = bytes x byte time, pacing = the steps' timer intervals,\n"
               "tick = timers and the exchanges inside the ticks (rows back to back: the\n"
               "change of rate and the rows' exchanges); max = measured / max(wire, pacing),\n"
               "tick = measured / tick\n"
            << idle_hold.Description() << "\n"
            << std::flush;
  bool all_complete = true;
  try {
    for (const std::string& front_end : options->front_ends) {
      for (const bench::Image& image : options->images) {
        for (const int turnaround : options->turnarounds) {
          for (int run = 1; run <= options->runs; ++run) {
            for (const int rate : options->rates) {
              const bench::SimulatedBench setup{.program = options->program,
                                                .sim = options->sim,
                                                .first_com = options->com,
                                                .turnaround = turnaround,
                                                .rate = rate,
                                                .variant = image.variant,
                                                .image = image.rows};
              if (options->station) {
                std::vector<int> port_counts;
                for (const int ports : {1, 4, 8}) {
                  if (ports <= options->devices) port_counts.push_back(ports);
                }
                if (port_counts.back() != options->devices) port_counts.push_back(options->devices);
                all_complete = bench::MeasureStationShifts({.bench = setup,
                                                            .port_counts = port_counts,
                                                            .units = options->units,
                                                            .swap_ms = options->swap_ms,
                                                            .receipts_to = options->receipts_to}) &&
                               all_complete;
                continue;
              }
              if (options->devices > 1) {
                all_complete =
                    bench::MeasureManyDevices({.bench = setup, .devices = options->devices}) &&
                    all_complete;
                continue;
              }
              // Without and with the read-back, when both are asked: its cost.
              std::vector<std::optional<double>> programming;
              for (const bool verify : options->verify) {
                programming.push_back(
                    bench::Measure(*options, image, turnaround, rate, verify, run, front_end));
                all_complete = programming.back().has_value() && all_complete;
              }
              if (programming.size() == 2 && programming[0] && programming[1]) {
                std::printf(
                    "verify cost: programming %.3f s without --verify, %.3f s with it: "
                    "%.3f\n",
                    *programming[0], *programming[1], *programming[1] / *programming[0]);
                std::fflush(stdout);
              }
            }
          }
        }
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "kst90-bench: " << error.what() << "\n";
    return 1;
  }
  return all_complete ? 0 : 1;
}
