// kst90-receipts-load: many stations' receipts into one local PostgreSQL
// server, which is restarted twice on the way. Each simulated station is a
// receipt queue of its own (in /dev/shm, so that the disk's flushes do not
// stand for the server's pace) with the program's sender on it, appending
// its receipts as fast as it can. At the end the server must hold exactly
// stations x receipts rows, each UUID once; receipts per second are
// printed. Built on request; needs PostgreSQL's server (scripts/setup.sh).
//
//   kst90-receipts-load [--stations N] [--receipts N] [--port P]

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "receipts/receipt_schema.h"
#include "receipts/receipt_sender.h"
#include "service/receipt_columns.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Cluster folder passed to every pg_cluster.sh call; its socket subfolder is the host in the
// connection string.
const std::string kCluster = "/tmp/kst90-receipts-load";

// Returns std::system's status for scripts/pg_cluster.sh with the command and the cluster folder;
// the port is appended only when one is given.
int Cluster(const std::string& command, const std::string& port = "") {
  return std::system((std::string(KST_SOURCE_DIR) + "/scripts/pg_cluster.sh " + command + " " +
                      kCluster + (port.empty() ? "" : " " + port))
                         .c_str());
}

std::string Line(int station, int unit) {
  Receipt receipt;
  receipt[ReceiptColumn::Uuid] = NewUuid();
  // Serial numbers differ per station and unit while unit stays below 100000: station 3, unit 7
  // gives 4000300007. The fresh UUID lets the final distinct count see a receipt stored twice.
  receipt[ReceiptColumn::SerialNumber] = std::to_string(4000000000LL + station * 100000LL + unit);
  receipt[ReceiptColumn::Port] = "COM" + std::to_string(1 + unit % 8);
  receipt[ReceiptColumn::Outcome] = "updated";
  receipt[ReceiptColumn::Status] = "0";
  receipt[ReceiptColumn::Started] = "2026-12-12T13:05:09Z";
  receipt[ReceiptColumn::Ended] = "2026-12-12T13:05:50Z";
  receipt[ReceiptColumn::ProgramVersion] = "3.5";
  return ReceiptLine(receipt);
}

struct Options {
  int stations = 50;
  int receipts = 2000;
  std::string port = "55440";
};

bool Parse(int argc, char** argv, Options& options) {
  // Arguments come as name-value pairs. Each value must be a whole positive number, the port
  // included, though the port is kept as text. A later repeat of a name wins.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string_view value = argv[i + 1];
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number <= 0) return false;
    if (name == "--stations") {
      options.stations = number;
    } else if (name == "--receipts") {
      options.receipts = number;
    } else if (name == "--port") {
      options.port = std::string(value);
    } else {
      return false;
    }
  }
  // Requires an even number of arguments after the program's name; a lone trailing name fails
  // here, since the loop stops before it.
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::cerr << "Usage: kst90-receipts-load [--stations N] [--receipts N] [--port P]\n";
    return 2;
  }
  std::string error;
  const receipts::PqApi* api = receipts::LoadPqApi(error);
  if (api == nullptr || Cluster("start", options.port) != 0) {
    std::cerr << "kst90-receipts-load: no server: " << error << "\n";
    return 1;
  }
  const std::string uri =
      "host=" + kCluster + "/socket port=" + options.port + " user=kst90 dbname=receipts";
  receipts::PqSession session(*api);
  if (!session.Open(uri, 5s).ok() || !receipts::InitSchema(session, 10s).ok()) {
    std::cerr << "kst90-receipts-load: the tables cannot be made\n";
    Cluster("remove");
    return 1;
  }
  // The schema is made once, before any sender runs. The session is opened again only for the
  // final count, after the restarts.
  session.Close();

  const std::filesystem::path outboxes = "/dev/shm/kst90-receipts-load";
  // Leftover queues from an earlier run would add receipts to the count, so the folder is emptied
  // first.
  std::filesystem::remove_all(outboxes);
  const long long total = static_cast<long long>(options.stations) * options.receipts;
  std::vector<std::unique_ptr<ReceiptQueue>> queues;
  std::vector<std::unique_ptr<receipts::ReceiptSender>> senders;
  for (int s = 0; s < options.stations; ++s) {
    queues.push_back(std::make_unique<ReceiptQueue>(
        (outboxes / ("station-" + std::to_string(s)) / "receipts.queue").string(),
        std::vector<std::string>{receipts::kServerReader}));
    // Each sender holds a reference to its queue; unique_ptr keeps every queue at one address
    // while the vector grows.
    senders.push_back(std::make_unique<receipts::ReceiptSender>(
        *queues.back(), *api,
        receipts::SenderSettings{.uri = uri, .station_id = "station-" + std::to_string(s)},
        [](const std::string&) {}));
  }
  const auto start = Clock::now();
  for (auto& sender : senders) sender->Start();
  std::vector<std::thread> stations;
  for (int s = 0; s < options.stations; ++s) {
    stations.emplace_back([&, s] {
      for (int unit = 0; unit < options.receipts; ++unit) {
        // A failed append aborts the run, since a receipt lost before the queue would make the
        // count miss. Wake follows each append.
        if (!queues[static_cast<std::size_t>(s)]->Append(Line(s, unit))) std::abort();
        senders[static_cast<std::size_t>(s)]->Wake();
      }
    });
  }
  // Restarted twice while the stations append and send.
  for (int restart = 0; restart < 2; ++restart) {
    // About 1.5 s of sending, then 0.5 s down, then a restart, done twice. The senders see the
    // server vanish mid-run, and the stations are joined only afterwards.
    std::this_thread::sleep_for(1500ms);
    Cluster("stop");
    std::this_thread::sleep_for(500ms);
    Cluster("restart");
  }
  for (auto& station : stations) station.join();
  std::size_t waiting = 0;
  // The sum of what each Finish returns, given 120 s, is reported as waiting and must be zero.
  for (auto& sender : senders) waiting += sender->Finish(120s);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  // Both stay ? when the reopened session or the query fails; ? never equals the total, so the run
  // then exits 1.
  std::string rows = "?", distinct = "?";
  if (session.Open(uri, 5s).ok()) {
    const auto count = session.Run("SELECT count(*), count(DISTINCT uuid) FROM receipts", {}, 30s);
    if (count.ok()) {
      rows = count.rows.at(0).at(0).value_or("?");
      distinct = count.rows.at(0).at(1).value_or("?");
    }
  }
  session.Close();
  Cluster("remove");
  std::filesystem::remove_all(outboxes);
  std::cout << options.stations << " stations x " << options.receipts << " receipts, the server"
            << " restarted twice: " << rows << " rows (" << distinct << " UUIDs, " << total
            << " expected), " << waiting << " waiting, " << seconds << " s, "
            << static_cast<long long>(static_cast<double>(total) / seconds)
            << " receipts per second\n";
  // Exits 0 only when the row count equals the total as text, every row has its own UUID and no
  // receipt waits. With the defaults that is 100000 rows.
  return rows == std::to_string(total) && distinct == rows && waiting == 0 ? 0 : 1;
}
