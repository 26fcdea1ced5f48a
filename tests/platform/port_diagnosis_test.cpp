// Why a port failed us, on a fake /dev and /proc.
#include "platform/posix/port_diagnosis.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/serial_api.h"

namespace {

namespace fs = std::filesystem;
using platform::kErrorAccessDenied;
using platform::kErrorFileNotFound;

// COM 33 is the first ttyUSB number, so the device examined is dev/ttyUSB0 under the temporary
// root.
constexpr int kCom = 33;  // ttyUSB0

// Builds a device folder and a process folder under a private temporary folder; AddDevice and
// AddProcess fill them.
class PortDiagnosisTest : public ::testing::Test {
 protected:
  PortDiagnosisTest() {
    char pattern[] = "/tmp/kst-port-diagnosis-XXXXXX";
    dir_ = mkdtemp(pattern);
    // Open to all, so that another account can reach the device as a user would.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(dir_ / "dev");
    fs::create_directories(dir_ / "proc");
    // Only dev and sys are given; the com folder is an empty path.
    roots_.com = {dir_ / "dev", "", dir_ / "sys"};
    // The process folder DiagnosePort reads, one numbered folder per process.
    roots_.proc_dir = dir_ / "proc";
  }
  ~PortDiagnosisTest() override { fs::remove_all(dir_); }

  // A regular one-byte file at the ttyUSB0 path; no real tty is needed here.
  fs::path AddDevice() {
    const fs::path device = dir_ / "dev" / "ttyUSB0";
    std::ofstream(device).put('x');
    return device;
  }
  // A process with its name and one open file.
  void AddProcess(int pid, const std::string& name, const fs::path& open_file) {
    // Laid out as /proc: comm holds the name and a newline, and fd/7 is a symlink to the open
    // file, through which the holder is found.
    const fs::path process = dir_ / "proc" / std::to_string(pid);
    fs::create_directories(process / "fd");
    std::ofstream(process / "comm") << name << "\n";
    fs::create_symlink(open_file, process / "fd" / "7");
  }

  fs::path dir_;
  platform::posix::DiagnosisRoots roots_;
};

// A part match, so expected strings need only appear somewhere in the advice.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each case also has bash (pid 500) holding the dev folder, not the device, which must not be
// named.
TEST_F(PortDiagnosisTest, NamesTheProgramsThatHaveThePortOpenWithTheirFix) {
  const fs::path device = AddDevice();
  const std::string path = device.string();
  const struct {
    const char* holder;  // nullptr: nobody
    std::uint32_t error;
    std::string expected;  // "" for nothing to say
  } cases[] = {
      {"ModemManager", kErrorAccessDenied,
       "ModemManager (pid 812) has " + path +
           " open: it tries every new serial port as a modem. Stop it with \"sudo systemctl "
           "stop ModemManager\""},
      {"brltty", kErrorAccessDenied,
       "brltty (pid 812) has " + path +
           " open: it takes USB serial adapters for braille displays. Without a braille "
           "display, remove it with \"sudo apt remove brltty\""},
      {"minicom", kErrorAccessDenied,
       "minicom (pid 812) has " + path + " open: close it, then try again"},
      {"ModemManager", 0,
       "ModemManager (pid 812) also has " + path +
           " open and may take the device's replies: it tries every new serial port"},
      {"kst90-sim", 0, ""},  // a pseudo-terminal's own server
      // Another account's program chose its name: shown, never obeyed.
      {"x\x1b]0;owned\x07\x1b[2J", kErrorAccessDenied,
       "x\\x1B]0;owned\\x07\\x1B[2J (pid 812) has " + path + " open: close it, then try again"},
      {nullptr, kErrorAccessDenied,
       path + " is in use by another program, or by another copy of this one"},
      {nullptr, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder != nullptr ? c.holder : "nobody");
    // Processes from the previous case are wiped, so only this case's are seen.
    fs::remove_all(dir_ / "proc");
    fs::create_directories(dir_ / "proc");
    AddProcess(500, "bash", dir_ / "dev");  // has something else open
    // pid 812 holds the device itself, which is why each message names pid 812.
    if (c.holder != nullptr) AddProcess(812, c.holder, device);
    const std::string advice = platform::posix::DiagnosePort(kCom, c.error, roots_);
    // An empty expectation is checked exactly; the others only as a part of the advice.
    if (c.expected.empty()) {
      EXPECT_EQ(advice, "");
    } else {
      EXPECT_TRUE(Contains(advice, c.expected)) << advice;
    }
  }
}

// Asked in French, each kind of advice is French; the commands to type stay as typed.
TEST_F(PortDiagnosisTest, InFrenchWhenAskedInFrench) {
  const fs::path device = AddDevice();
  const std::string path = device.string();
  // The French advice also tells the user to plug the adapter in again, and is compared whole.
  const std::string modem_manager =
      "il essaie chaque nouveau port série comme un modem. Arrêtez-le avec \"sudo systemctl stop "
      "ModemManager\" et rebranchez l'adaptateur (la règle udev du paquet le tient à l'écart de "
      "l'adaptateur du fabricant)";
  const std::string brltty =
      "il prend les adaptateurs série USB pour des afficheurs braille. Sans afficheur braille, "
      "supprimez-le avec \"sudo apt remove brltty\" et rebranchez l'adaptateur";
  const struct {
    const char* label;
    const char* holder;  // nullptr: nobody
    bool missing;        // the device is not there
    std::uint32_t error;
    std::string expected;
  } cases[] = {
      {"a known taker", "ModemManager", false, kErrorAccessDenied,
       "ModemManager (pid 812) a " + path + " ouvert : " + modem_manager},
      {"another program", "minicom", false, kErrorAccessDenied,
       "minicom (pid 812) a " + path + " ouvert : fermez-le, puis réessayez"},
      {"a taker of an opened port", "ModemManager", false, 0,
       "ModemManager (pid 812) a aussi " + path +
           " ouvert et peut prendre les réponses de l'appareil : " + modem_manager},
      {"nobody seen", nullptr, false, kErrorAccessDenied,
       path + " est utilisé par un autre programme, ou par une autre copie de celui-ci"},
      {"missing while brltty runs", "brltty", true, kErrorFileNotFound,
       "brltty (pid 812) est en cours d'exécution, et " + brltty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir_ / "proc");
    fs::create_directories(dir_ / "proc");
    // When the device is to be missing, the holder holds the temporary folder instead, since the
    // device is removed next.
    if (c.holder != nullptr) AddProcess(812, c.holder, c.missing ? dir_ : device);
    // With the device gone and kErrorFileNotFound, only a running brltty is reported.
    if (c.missing) fs::remove(device);
    EXPECT_EQ(platform::posix::DiagnosePort(kCom, c.error, roots_, platform::kFrench), c.expected);
    // Puts the device back for the following cases.
    if (c.missing) AddDevice();
  }
}

// brltty takes some adapters away altogether: their tty never appears.
TEST_F(PortDiagnosisTest, AMissingPortNamesBrlttyWhenItRuns) {
  // With no process at all, a missing port gives nothing to say.
  EXPECT_EQ(platform::posix::DiagnosePort(kCom, kErrorFileNotFound, roots_), "");
  // brltty holds only the temporary folder here; for a missing port, running is enough.
  AddProcess(900, "brltty", dir_);
  EXPECT_TRUE(Contains(platform::posix::DiagnosePort(kCom, kErrorFileNotFound, roots_),
                       "brltty (pid 900) is running, and it takes USB serial adapters"));
}

// Refused for lack of permission: only a group that may read and write the
// device is offered, and never root's.
TEST_F(PortDiagnosisTest, ARefusedPortOffersOnlyAGroupThatMayReadAndWriteIt) {
  // chown to root and to another group needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "making a device of another owner needs root";
  // getgrnam returns null when this system has no such group, and the test is skipped.
  const group* dialout = ::getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no dialout group";
  const gid_t dialout_gid = dialout->gr_gid;
  const fs::path device = AddDevice();
  const std::string join = device.string() +
                           " may be opened by group dialout: join it with \"sudo usermod -aG "
                           "dialout $USER\", then log out and in again";
  const struct {
    const char* label;
    gid_t group;
    mode_t mode;
    std::string expected;
    std::string french;
  } cases[] = {
      {"dialout rw", dialout_gid, 0660, join,
       device.string() +
           " peut être ouvert par le groupe dialout : rejoignez-le avec \"sudo usermod -aG "
           "dialout $USER\", puis déconnectez-vous et reconnectez-vous"},
      {"root rw", 0, 0660, "(owner root, group root, mode 0660) lets no group read and write it",
       "(propriétaire root, groupe root, mode 0660) ne laisse aucun groupe le lire et l'écrire"},
      {"dialout write only (a pty)", dialout_gid, 0620,
       "(owner root, group dialout, mode 0620) lets no group read and write it: use it as root, "
       "or have an administrator give it to a group such as dialout with mode 0660",
       "(propriétaire root, groupe dialout, mode 0620) ne laisse aucun groupe le lire et "
       "l'écrire : utilisez-le en tant que root, ou demandez à un administrateur de le donner à "
       "un groupe tel que dialout avec le mode 0660 (une règle udev)"},
      {"dialout read only", dialout_gid, 0640, "mode 0640) lets no group read and write it",
       "mode 0640) ne laisse aucun groupe"},
      {"open to all, so taken", dialout_gid, 0666, "is in use by another program",
       "est utilisé par un autre programme"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Owner root, with each case's group and mode.
    ASSERT_EQ(::chown(device.c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(device.c_str(), c.mode), 0);
    // Asked by another account, in a child process.
    int fds[2];
    // The child's advice comes back through the pipe. Each side closes the end it does not use, so
    // the parent's read ends at end of file once the child exits.
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      // Supplementary groups, then gid, then uid: after setuid the groups could no longer be
      // changed. Any failure exits 1, which the status check catches.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
      // English, then French, joined by a newline. _exit skips destructors, so only the parent
      // removes the temporary tree.
      const std::string advice =
          platform::posix::DiagnosePort(kCom, kErrorAccessDenied, roots_) + "\n" +
          platform::posix::DiagnosePort(kCom, kErrorAccessDenied, roots_, platform::kFrench);
      ::_exit(::write(fds[1], advice.data(), advice.size()) == static_cast<ssize_t>(advice.size())
                  ? 0
                  : 1);
    }
    ::close(fds[1]);
    std::string advice;
    char chunk[512];
    // Reads until end of file or an error.
    for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;)
      advice.append(chunk, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Zero means the child exited normally with code 0; a failed drop of rights or a short write
    // gives another status.
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Contains(advice, c.expected)) << advice;
    EXPECT_TRUE(Contains(advice, c.french)) << advice;
    // Only a device that dialout may read and write may bring up usermod.
    if (c.group != dialout_gid || c.mode != 0660) {
      EXPECT_FALSE(Contains(advice, "usermod")) << advice;
    }
  }
}

}  // namespace
