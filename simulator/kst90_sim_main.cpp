// kst90-sim: a simulated device on a pseudo-terminal, served in real time,
// optionally attached as COMn for the Linux build of the wizard.

#include <poll.h>
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/com_names.h"
#include "simulator/loader_device.h"
#include "simulator/pty_server.h"
#include "simulator/replay.h"
#include "simulator/unit_swap.h"

namespace fs = std::filesystem;

namespace {

// Set only by the signal handler, and read by the server's loop and by the wait after a hang-up;
// sig_atomic_t keeps that write signal-safe.
volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int) {
  stop_requested = 1;
}

constexpr const char* kUsage =
    "usage: kst90-sim [options]\n"
    "  --com N            attach as COM<N> (a link in $KST90_COM_DIR, default\n"
    "                     $XDG_RUNTIME_DIR/kst90-com or ~/.kst90-com)\n"
    "  --as-adapter       with --com, pose as the maker's USB adapter (\\Device\\Silabser<N>)\n"
    "  --identity ABC     identity, three characters (P04)\n"
    "  --variant V        hardware variant (1)\n"
    "  --serial S         serial number (412345678)\n"
    "  --version M.m      firmware version (3.4)\n"
    "  --turnaround MS    the loader's and the adapter's delay before each answer (2)\n"
    "  --silent           never answer\n"
    "  --give-up          answer the wake-up with 133\n"
    "  --refuse CMD       refuse command CMD (decimal)\n"
    "  --refuse-word N    refuse the Nth program word\n"
    "  --stray-after-word N\n"
    "                     after the Nth program word's 132, send another 132 unasked\n"
    "  --stray-delay US   leave the line idle US microseconds between that 132 and the\n"
    "                     stray (0)\n"
    "  --stray-during-command\n"
    "                     send the stray instead as the next command comes in\n"
    "  --adapter-latency MS\n"
    "                     pass the answers to the host in packets, each sent MS\n"
    "                     milliseconds after its first byte came in, as a USB\n"
    "                     adapter's latency timer does (0: each byte as it comes)\n"
    "  --drop-word N      neither store nor answer the Nth program word\n"
    "  --refuse-data A    refuse writes to data byte A (decimal; 126 is the version major)\n"
    "  --misstore-data A  acknowledge writes to data byte A but store the value's bits\n"
    "                     inverted\n"
    "  --garbage          send junk instead of every answer byte\n"
    "  --silent-after N   fall silent after receiving N bytes\n"
    "  --unplug-after N   hang up the line after receiving N bytes\n"
    "  --other-rate-byte  answer 158 with 132 and then another byte than 132, as a\n"
    "                     loader of another make may (the rate changes all the same)\n"
    "  --keep-rate        answer 158 with 132 twice and keep the rate\n"
    "  --load FILE        start with the memories a --dump wrote (identity data included)\n"
    "  --dump FILE        write both memories to FILE at exit\n"
    "  --log              print every byte received and sent at exit\n"
    "  --timeline FILE    write when each byte reached the other side to FILE at exit:\n"
    "                     steady-clock nanoseconds, -> (to the device) or <-, the byte in hex\n"
    "  --replay FILE      answer as the device did in a run the program traced to FILE\n"
    "                     (--trace): the bytes it read, after the same host bytes, at the\n"
    "                     same times and rates, whatever the commands hold\n"
    "  --spin             poll without sleeping over the last 2 ms before a byte is due:\n"
    "                     bytes on time where sleeps overrun, for a processor's time\n"
    "  --units N          a bench of N devices, one after another: once the loader is\n"
    "                     told to leave, the device is switched off for the swap time,\n"
    "                     then the next one (the next serial number, the first one's\n"
    "                     version and faults) is switched on; the last one stays off.\n"
    "                     With --dump FILE, each one's memories go to FILE.<n> as it\n"
    "                     leaves; --unplug-after counts the bytes of all of them\n"
    "  --swap-time MS     the time between two devices of --units (5000)\n";

// Parses the whole text as T. It fails on an empty text, any trailing character or a value out of
// T's range: "300" fails as uint8_t, and "12x" fails as any type.
template <typename T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The parsed command line; an unset optional means that option was not given.
struct Options {
  std::optional<int> com;
  bool as_adapter = false;
  sim::DeviceConfig config;
  sim::Faults faults;
  std::optional<std::size_t> unplug_after;
  std::optional<std::string> load;
  std::optional<std::string> dump;
  std::optional<std::string> timeline;
  std::optional<std::string> replay;
  bool log = false;
  bool spin = false;
  std::chrono::microseconds adapter_latency{};
  bool help = false;  // the usage was asked for: printed, nothing served
  // Created by either --units or --swap-time, so the option not given keeps UnitSwapPlan's
  // default.
  std::optional<sim::UnitSwapPlan> bench;
};

// nullopt after printing what is wrong.
std::optional<Options> Parse(int argc, char** argv) {
  // Each option that takes a value reads argv[i + 1] and skips it. When no argument follows, value
  // is empty and the shared check below rejects the option.
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    const std::string_view value = has_value ? argv[i + 1] : "";
    bool ok = true;
    bool used_value = true;
    if (arg == "--com") {
      const auto n = Number<int>(value);
      // COM numbers start at 1.
      ok = n && *n > 0;
      if (ok) o.com = n;
    } else if (arg == "--identity") {
      // The value is stored even when its length is wrong; the bad-value check below then stops
      // parsing anyway.
      ok = value.size() == 3;
      o.config.identity = value;
    } else if (arg == "--variant") {
      const auto v = Number<std::uint8_t>(value);
      ok = v.has_value();
      if (ok) o.config.variant = *v;
    } else if (arg == "--serial") {
      const auto v = Number<std::uint32_t>(value);
      ok = v.has_value();
      if (ok) o.config.serial_number = *v;
    } else if (arg == "--version") {
      // "3.4" gives major 3 and minor 4. "3" has no dot, so minor stays unset and the value is
      // rejected; "3.300" is rejected too, because 300 overflows uint8_t.
      const auto dot = value.find('.');
      const auto major = Number<std::uint8_t>(value.substr(0, dot));
      const auto minor = dot == std::string_view::npos
                             ? std::nullopt
                             : Number<std::uint8_t>(value.substr(dot + 1));
      ok = major && minor;
      if (ok) {
        o.config.version_major = *major;
        o.config.version_minor = *minor;
      }
    } else if (arg == "--turnaround") {
      const auto v = Number<std::uint32_t>(value);
      ok = v.has_value();
      if (ok) o.config.turnaround_ms = *v;
    } else if (arg == "--refuse") {
      const auto v = Number<std::uint8_t>(value);
      ok = v.has_value();
      // These fault fields are optional, so a bad value stores nullopt; the check below rejects it
      // anyway.
      o.faults.refused_command = v;
    } else if (arg == "--refuse-word") {
      const auto v = Number<std::size_t>(value);
      ok = v.has_value();
      o.faults.refused_program_word = v;
    } else if (arg == "--stray-after-word" || arg == "--drop-word") {
      const auto v = Number<std::size_t>(value);
      ok = v && *v > 0;
      (arg == "--drop-word" ? o.faults.dropped_program_word : o.faults.stray_after_program_word) =
          v;
    } else if (arg == "--stray-delay") {
      const auto v = Number<std::uint32_t>(value);
      ok = v.has_value();
      if (ok) o.faults.stray_delay_us = *v;
    } else if (arg == "--adapter-latency") {
      const auto v = Number<std::uint32_t>(value);
      ok = v.has_value();
      if (ok) o.adapter_latency = std::chrono::milliseconds(*v);
    } else if (arg == "--refuse-data" || arg == "--misstore-data") {
      const auto v = Number<std::uint8_t>(value);
      ok = v.has_value();
      (arg == "--refuse-data" ? o.faults.refused_data_address : o.faults.misstored_data_address) =
          v;
    } else if (arg == "--silent-after") {
      const auto v = Number<std::size_t>(value);
      ok = v.has_value();
      o.faults.silent_after_bytes = v;
    } else if (arg == "--unplug-after") {
      const auto v = Number<std::size_t>(value);
      ok = v.has_value();
      o.unplug_after = v;
    } else if (arg == "--units" || arg == "--swap-time") {
      const auto v = Number<std::size_t>(value);
      // --units must be at least 1, while --swap-time may be 0, meaning no time between devices.
      ok = v && (*v > 0 || arg == "--swap-time");
      if (!o.bench) o.bench.emplace();
      if (ok && arg == "--units") o.bench->units = *v;
      if (ok && arg == "--swap-time") o.bench->swap_time = std::chrono::milliseconds(*v);
    } else if (arg == "--load") {
      ok = has_value;
      o.load = std::string(value);
    } else if (arg == "--dump") {
      ok = has_value;
      o.dump = std::string(value);
    } else if (arg == "--timeline") {
      ok = has_value;
      o.timeline = std::string(value);
    } else if (arg == "--replay") {
      ok = has_value;
      o.replay = std::string(value);
    } else {
      // Flags that take no value: used_value false leaves the next argument for the loop to read.
      used_value = false;
      if (arg == "--as-adapter") {
        o.as_adapter = true;
      } else if (arg == "--silent") {
        o.faults.silent = true;
      } else if (arg == "--give-up") {
        o.faults.give_up_on_wake_up = true;
      } else if (arg == "--stray-during-command") {
        o.faults.stray_during_next_command = true;
      } else if (arg == "--garbage") {
        o.faults.garbage = true;
      } else if (arg == "--other-rate-byte") {
        o.faults.other_byte_after_rate_ack = true;
      } else if (arg == "--keep-rate") {
        o.faults.keeps_rate_after_ack = true;
      } else if (arg == "--log") {
        o.log = true;
      } else if (arg == "--spin") {
        o.spin = true;
      } else if (arg == "--help") {
        std::cout << kUsage;
        o.help = true;
        // --help returns at once, and any later arguments go unread.
        return o;
      } else {
        std::cerr << "kst90-sim: unknown option " << arg << "\n" << kUsage;
        return std::nullopt;
      }
    }
    // An option that needs a value but is last on the line, or whose value does not parse, stops
    // parsing and prints the usage.
    if (used_value && (!has_value || !ok)) {
      std::cerr << "kst90-sim: bad value for " << arg << "\n" << kUsage;
      return std::nullopt;
    }
    if (used_value) ++i;
  }
  // Checked after the loop, so --as-adapter may come before --com.
  if (o.as_adapter && !o.com) {
    std::cerr << "kst90-sim: --as-adapter needs --com\n";
    return std::nullopt;
  }
  return o;
}

// The COMn link and its device-name file, removed again at exit.
class ComAttachment {
 public:
  // Throws, caught by main with exit status 1, when there is no COM folder, the folder fails
  // TrustedComDir or the link cannot be made. The link is made before the device-name file, so a
  // throw leaves neither behind.
  ComAttachment(int n, const std::string& target, bool as_adapter) {
    const platform::posix::ComRoots roots = platform::posix::DefaultComRoots();
    if (roots.com_dir.empty())
      throw std::runtime_error("no folder for COM links: set KST90_COM_DIR");
    // Only the user may write the folder, or the program would not take the link.
    if (fs::create_directories(roots.com_dir)) fs::permissions(roots.com_dir, fs::perms::owner_all);
    if (!platform::posix::TrustedComDir(roots.com_dir)) {
      throw std::runtime_error(roots.com_dir.string() +
                               " is not a folder of yours that only you may write: the program "
                               "would not take a COM link from it");
    }
    link_ = platform::posix::ComLinkPath(n, roots);
    fs::create_symlink(target, link_);  // fails when another device holds COMn
    if (as_adapter) {
      device_file_ = platform::posix::ComDeviceNamePath(n, roots);
      // The file holds the adapter's device name for COMn, on one line.
      std::ofstream(*device_file_) << "\\Device\\Silabser" << n << "\n";
    }
  }
  ~ComAttachment() { Detach(); }
  ComAttachment(const ComAttachment&) = delete;
  ComAttachment& operator=(const ComAttachment&) = delete;

  const fs::path& link() const { return link_; }
  // Errors are ignored, so calling Detach after a hang-up and again from the destructor does no
  // harm.
  void Detach() {
    std::error_code ignored;
    fs::remove(link_, ignored);
    if (device_file_) fs::remove(*device_file_, ignored);
  }

 private:
  fs::path link_;
  std::optional<fs::path> device_file_;
};

// Writes one line per byte: nanoseconds since the steady clock's epoch, the direction, then the
// byte as two hex digits.
void WriteTimeline(const std::vector<sim::PtyServer::TimedByte>& timeline,
                   const std::string& file) {
  std::ofstream out(file);
  char line[48];
  for (const sim::PtyServer::TimedByte& entry : timeline) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(entry.at.time_since_epoch());
    std::snprintf(line, sizeof line, "%lld %s %02X\n", static_cast<long long>(ns.count()),
                  entry.direction == sim::Direction::kToDevice ? "->" : "<-", entry.byte);
    out << line;
  }
}

}  // namespace

// Exits with 2 for a bad command line, replay trace or memory dump, 1 for any other exception, and
// 0 after --help or a normal stop.
int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) return 2;
  if (options->help) return 0;

  struct sigaction action {};
  action.sa_handler = RequestStop;  // no SA_RESTART: the server's poll wakes up
  // SIGINT and SIGTERM both only set stop_requested; dump, timeline and log are written after
  // Serve returns.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  try {
    sim::LoaderDevice device(options->config);
    device.faults() = options->faults;
    if (options->replay) {
      std::ifstream trace(*options->replay);
      sim::ReplayScript script = sim::ReadTrace(trace);
      // The trace must be read to its end with no parse error, so a stream that stopped before its
      // end is reported as unreadable.
      if (!trace.eof() || !script.error.empty()) {
        std::cerr << "kst90-sim: " << *options->replay << ": "
                  << (script.error.empty() ? "cannot be read" : script.error) << "\n";
        return 2;
      }
      device.Replay(std::move(script.bytes));
    }
    // Per the usage, --load replaces both memories, identity data included.
    if (options->load) {
      std::ifstream memories(*options->load);
      if (!device.LoadMemories(memories)) {
        std::cerr << "kst90-sim: " << *options->load << " is not a memory dump\n";
        return 2;
      }
    }
    sim::PtyServer server(
        device,
        options->spin ? sim::PtyServer::Waiting::kSpinsNearDue : sim::PtyServer::Waiting::kSleeps,
        options->adapter_latency);
    // With --units, the swapper's callback reports each device as it leaves and, with --dump,
    // writes its memories to FILE.<n>. The server's watch passes the clock in milliseconds to
    // Update and, when Update returns true, prints the unit and the serial now in device.config().
    std::optional<sim::UnitSwapper> bench;
    if (options->bench) {
      bench.emplace(device, *options->bench, [&](const sim::LoaderDevice& left, std::size_t unit) {
        std::cout << "kst90-sim: device " << unit << " left" << std::endl;
        if (options->dump) {
          std::ofstream dump(*options->dump + "." + std::to_string(unit));
          left.DumpMemories(dump);
        }
      });
      server.SetWatch([&](sim::PtyServer::Clock::time_point now) {
        if (bench->Update(
                std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch())))
          std::cout << "kst90-sim: device " << bench->Unit() << " switched on (serial "
                    << device.config().serial_number << ")" << std::endl;
      });
    }
    // Declared after server, so it is destroyed first: the COM link goes before the
    // pseudo-terminal it points at.
    std::optional<ComAttachment> attachment;
    std::cout << "kst90-sim: serving " << server.HostPath() << std::endl;
    if (options->com) {
      // Links COMn to the pseudo-terminal's host path.
      attachment.emplace(*options->com, server.HostPath(), options->as_adapter);
      std::cout << "kst90-sim: attached as COM" << *options->com << " ("
                << attachment->link().string() << ")" << std::endl;
    }
    // On a hang-up after unplug_after bytes, the link is removed at once so COMn disappears. The
    // process then waits for a signal before writing its dump, timeline and log.
    if (server.Serve(stop_requested, options->unplug_after)) {
      if (attachment) attachment->Detach();
      std::cout << "kst90-sim: line hung up after " << server.BytesHeard() << " bytes" << std::endl;
      while (stop_requested == 0) poll(nullptr, 0, 100);
    }
    // Reached after a stop signal; the dump holds the device's memories as they stand at exit.
    if (options->dump) {
      std::ofstream dump(*options->dump);
      device.DumpMemories(dump);
    }
    if (options->timeline) WriteTimeline(server.Timeline(), *options->timeline);
    if (options->log) device.PrintLog(std::cout);
    std::cout << "kst90-sim: stopped" << std::endl;
  } catch (const std::exception& error) {
    // This also catches ComAttachment's runtime_error and any filesystem error thrown while
    // attaching.
    std::cerr << "kst90-sim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
