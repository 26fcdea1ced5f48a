// The COM-number naming rule on Linux.

#include "platform/posix/com_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/platform/pseudo_terminal.h"

namespace fs = std::filesystem;
using platform::posix::ComRoots;

namespace {

// Each test gets a fresh private temporary folder with a com folder in it; /devroot is never
// created, yet the family paths under it are still expected.
class ComNamesTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place and returns the buffer, so dir_ copies it into a path
  // before the array goes out of scope.
  ComNamesTest() {
    char pattern[] = "/tmp/kst-com-names-XXXXXX";
    dir_ = mkdtemp(pattern);
    roots_ = {"/devroot", dir_ / "com", dir_ / "sys"};
    // Only the com folder is made; the sys folder stays absent unless a case creates it.
    fs::create_directory(roots_.com_dir);
  }
  // Removes the whole temporary tree, links included, after each test.
  ~ComNamesTest() override { fs::remove_all(dir_); }

  // A real pseudo-terminal, used as the one link target that is a terminal.
  kst_test::PseudoTerminal terminal_;
  fs::path dir_;
  ComRoots roots_;
};

// Three families of 32: COM 1–32 are ttyS0–31, COM 33–64 are ttyUSB0–31 and COM 65–96 are
// ttyACM0–31. For example, COM 40 is ttyUSB(40 − 33) = ttyUSB7; 0, negatives and numbers above 96
// have no family.
TEST_F(ComNamesTest, DevNamesFollowTheThreeFamilies) {
  const struct {
    int com;
    const char* path;  // nullptr: no device
  } cases[] = {{1, "/devroot/ttyS0"},
               {32, "/devroot/ttyS31"},
               {33, "/devroot/ttyUSB0"},
               {64, "/devroot/ttyUSB31"},
               {65, "/devroot/ttyACM0"},
               {96, "/devroot/ttyACM31"},
               {97, nullptr},
               {0, nullptr},
               {-3, nullptr}};
  for (const auto& c : cases) {
    const auto path = platform::posix::DevicePathForCom(c.com, roots_);
    if (c.path == nullptr) {
      // No family name: the result is an empty optional, not an empty path.
      EXPECT_FALSE(path) << c.com;
    } else {
      EXPECT_EQ(path, fs::path(c.path)) << c.com;
    }
  }
}

TEST_F(ComNamesTest, ALinkInTheComDirNamesPortsBeyondTheFamilies) {
  // A link whose target does not exist still names COM33, taking the place of ttyUSB0 under
  // /devroot, which does not exist either.
  fs::create_symlink("/dev/pts/nowhere", roots_.com_dir / "COM33");
  // COM200 lies beyond every family, so only a link can name it.
  fs::create_symlink("/dev/pts/7", roots_.com_dir / "COM200");
  // A regular file named COM34 is no link, so COM34 keeps its family name, ttyUSB1 (34 − 33 = 1).
  std::ofstream(roots_.com_dir / "COM34") << "not a link";
  EXPECT_EQ(platform::posix::DevicePathForCom(33, roots_), roots_.com_dir / "COM33");
  EXPECT_EQ(platform::posix::DevicePathForCom(200, roots_), roots_.com_dir / "COM200");
  EXPECT_EQ(platform::posix::DevicePathForCom(34, roots_), fs::path("/devroot/ttyUSB1"));
}

// Another account must not be able to put a device of its own behind a COM
// number, nor hide a real port behind a link.
TEST_F(ComNamesTest, OnlyOurOwnFolderAndLinksNameAPortAndNeverOverARealOne) {
  // The two cases that hand files to another owner run only under an effective uid of 0.
  const bool root = ::geteuid() == 0;  // only root can make files of another owner
  // A second device folder, made only by add_tty, so a tty exists only in the cases that add one.
  const fs::path dev = dir_ / "dev";
  // Makes the device file and, when uart_type is given, a sys class/tty/<name>/type file holding
  // it; nullptr leaves the sys entry out, as for a USB tty.
  const auto add_tty = [&](const std::string& tty, const char* uart_type) {
    fs::create_directories(dev);
    std::ofstream(dev / tty).put('x');
    if (uart_type == nullptr) return;
    fs::create_directories(roots_.sys_dir / "class/tty" / tty);
    std::ofstream(roots_.sys_dir / "class/tty" / tty / "type") << uart_type << "\n";
  };
  // Hands a path to uid and gid 65534; lchown changes a link itself, not what it points to.
  const auto give_away = [](const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
  };
  const struct {
    const char* name;
    int com;
    std::function<void(const fs::path& com_dir)> setup;
    // When false, the expected result is the family path under dev, or nothing for a number
    // without a family such as 200.
    bool link_wins;  // else the /dev name of the COM number
    bool needs_root = false;
  } cases[] = {
      {"our folder and link", 200, [](const fs::path&) {}, true},
      {"ttyS4 with a UART", 5, [&](const fs::path&) { add_tty("ttyS4", "4"); }, false},
      {"ttyS4 reserved, no UART", 5, [&](const fs::path&) { add_tty("ttyS4", "0"); }, true},
      {"ttyUSB7 plugged in", 40, [&](const fs::path&) { add_tty("ttyUSB7", nullptr); }, false},
      {"ttyUSB7 absent", 40, [](const fs::path&) {}, true},
      {"folder writable by its group", 200,
       [](const fs::path& com) {
         // A com folder its group may write does not count, so COM200, having no family, resolves
         // to nothing.
         fs::permissions(com, fs::perms::group_write, fs::perm_options::add);
       },
       false},
      {"folder writable by all", 40,
       [](const fs::path& com) {
         // Others may write the folder, so COM40 falls back to dev/ttyUSB7, although that file was
         // never made.
         fs::permissions(com, fs::perms::others_write, fs::perm_options::add);
       },
       false},
      {"folder is a link to ours", 200,
       [&](const fs::path& com) {
         // The real folder is moved aside and a symlink put in its place; a com folder reached
         // through a link does not count.
         fs::rename(com, dir_ / "real-com");
         fs::create_directory_symlink(dir_ / "real-com", com);
       },
       false},
      {"folder of another account", 200, [&](const fs::path& com) { give_away(com); }, false, true},
      {"link of another account", 200, [&](const fs::path& com) { give_away(com / "COM200"); },
       false, true},
  };
  for (const auto& c : cases) {
    // Cases that need root are passed over silently, with no skip reported.
    if (c.needs_root && !root) continue;
    SCOPED_TRACE(c.name);
    // Everything the previous case left is removed, so each case starts from the same tree.
    fs::remove_all(dir_ / "real-com");
    fs::remove_all(roots_.com_dir);
    fs::remove_all(dev);
    fs::remove_all(roots_.sys_dir);
    fs::create_directory(roots_.com_dir);
    // Mode 0700, owner only, is a folder that counts; some setups then widen it.
    fs::permissions(roots_.com_dir, fs::perms::owner_all);
    // Links whether or not their device is there: a dangling one must hide nothing either.
    fs::create_symlink(dir_ / "pts-gone", roots_.com_dir / ("COM" + std::to_string(c.com)));
    // A map name beside the link, so the last check can see whether it was read.
    std::ofstream(roots_.com_dir / ("COM" + std::to_string(c.com) + ".device")) << "\\Device\\X\n";
    c.setup(roots_.com_dir);
    // Roots with dev rather than /devroot. A link wins only when the family tty is absent, or is a
    // ttyS whose sys type is 0. A ttyS of type 4, or a present USB tty without a sys entry, keeps
    // its number.
    const platform::posix::ComRoots roots{dev, roots_.com_dir, roots_.sys_dir};
    // Gives the family name, or nothing for COM200, to build the expected fallback.
    const auto tty = platform::posix::TtyNameForCom(c.com);
    const std::optional<fs::path> expected =
        c.link_wins ? std::optional(roots_.com_dir / ("COM" + std::to_string(c.com)))
        : tty       ? std::optional(dev / *tty)
                    : std::nullopt;
    EXPECT_EQ(platform::posix::DevicePathForCom(c.com, roots), expected);
    // The map name beside the link is read only from a folder that counts.
    EXPECT_EQ(platform::posix::ComDeviceName(c.com, roots).has_value(),
              platform::posix::TrustedComDir(roots_.com_dir));
  }
}

// A link counts only when it leads to a terminal (or to nothing, a device
// that has gone): a FIFO or a device that is no terminal would hold an
// open, and the port list and the port step with it. Told without waiting.
TEST_F(ComNamesTest, ALinkCountsOnlyWhenItLeadsToATerminal) {
  // Without an open pseudo-terminal, the terminal case would test nothing.
  ASSERT_FALSE(terminal_.Path().empty());
  // A FIFO target: an open for reading would wait for a writer, which the check must not do.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::ofstream(dir_ / "file") << "x";
  const struct {
    const char* name;
    fs::path target;
    bool counts;
  } cases[] = {
      {"a terminal", terminal_.Path(), true}, {"nothing: the device has gone", dir_ / "gone", true},
      {"a FIFO", dir_ / "fifo", false},       {"a device that is no terminal", "/dev/null", false},
      {"a file", dir_ / "file", false},       {"a folder", dir_, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same COM200 link is pointed at each case's target in turn.
    fs::remove(roots_.com_dir / "COM200");
    fs::create_symlink(c.target, roots_.com_dir / "COM200");
    EXPECT_EQ(platform::posix::DevicePathForCom(200, roots_).has_value(), c.counts);
  }
  // The map name beside the link is never waited for either.
  ASSERT_EQ(::mkfifo((roots_.com_dir / "COM200.device").c_str(), 0600), 0);
  // A FIFO in place of COM200.device gives no name, and returns without waiting for a writer.
  EXPECT_FALSE(platform::posix::ComDeviceName(200, roots_));
}

// A COM folder that is there but does not count is named, with why.
TEST_F(ComNamesTest, RefusedComFolderIsNamedWithWhy) {
  // An empty string means no refusal: both a folder that counts and one that does not exist give
  // "".
  EXPECT_EQ(platform::posix::ComDirRefusal(roots_.com_dir), "");
  EXPECT_EQ(platform::posix::ComDirRefusal(dir_ / "absent"), "");
  fs::permissions(roots_.com_dir, fs::perms::others_write, fs::perm_options::add);
  const std::string refusal = platform::posix::ComDirRefusal(roots_.com_dir);
  // Only the start of the message is compared, up to the first two mode digits, since the rest of
  // the mode depends on the folder's other bits.
  EXPECT_EQ(refusal.rfind("The COM folder " + roots_.com_dir.string() +
                              " is not used: others may write to it (mode 07",
                          0),
            0U)
      << refusal;
  // A link to a folder that would itself count is still refused, and says so.
  fs::create_directory_symlink(roots_.com_dir, dir_ / "linked");
  EXPECT_NE(platform::posix::ComDirRefusal(dir_ / "linked").find("it is a symbolic link"),
            std::string::npos);
}

TEST_F(ComNamesTest, DeviceNameFileGivesTheMapName) {
  // The first line of the file, without its newline, is the map name.
  std::ofstream(roots_.com_dir / "COM5.device") << "\\Device\\Silabser5\n";
  EXPECT_EQ(platform::posix::ComDeviceName(5, roots_), "\\Device\\Silabser5");
  // No COM6.device file, so the result is an empty optional.
  EXPECT_FALSE(platform::posix::ComDeviceName(6, roots_));
}

// The inverse of the families: ttyUSB2 is 33 + 2 = 35. An index above 31, a leading zero, no
// digits, an unknown family or a sign give nothing.
TEST(ComNameParsingTest, NamesToNumbersAndBack) {
  const struct {
    const char* tty;
    std::optional<int> com;
  } ttys[] = {{"ttyS0", 1},
              {"ttyUSB2", 35},
              {"ttyACM31", 96},
              {"ttyACM32", std::nullopt},
              {"ttyS01", std::nullopt},
              {"ttyUSB", std::nullopt},
              {"tty0", std::nullopt},
              {"ttyS-1", std::nullopt}};
  for (const auto& c : ttys) {
    EXPECT_EQ(platform::posix::ComForTtyName(c.tty), c.com) << c.tty;
    // Each valid name must come back unchanged from its number, so the two mappings agree.
    if (c.com) {
      EXPECT_EQ(platform::posix::TtyNameForCom(*c.com), c.tty);
    }
  }
  // A link name is "COM" in capitals followed by a positive number and nothing else: COM0, lower
  // case and the .device file do not qualify.
  const struct {
    const char* name;
    std::optional<int> com;
  } links[] = {{"COM12", 12},
               {"COM0", std::nullopt},
               {"COM", std::nullopt},
               {"com3", std::nullopt},
               {"COM3.device", std::nullopt}};
  for (const auto& c : links) EXPECT_EQ(platform::posix::ComForLinkName(c.name), c.com) << c.name;
}

// The com folder is KST90_COM_DIR when set and not empty; otherwise kst90-com under
// XDG_RUNTIME_DIR when that is absolute; otherwise .kst90-com under HOME.
TEST(ComNameParsingTest, ComDirComesFromTheEnvironmentNeverFromTheSharedTmp) {
  const struct {
    const char* com_dir;  // nullptr: unset
    const char* runtime_dir;
    const char* home;
    const char* expected;
  } cases[] = {{"/srv/ports", "/run/user/7", "/home/a", "/srv/ports"},
               {"", "/run/user/7", "/home/a", "/run/user/7/kst90-com"},
               {nullptr, "/run/user/7", "/home/a", "/run/user/7/kst90-com"},
               {nullptr, "", "/home/a", "/home/a/.kst90-com"},
               {nullptr, "relative", "/home/a", "/home/a/.kst90-com"}};
  for (const auto& c : cases) {
    // nullptr unsets the variable; setenv's last argument, 1, overwrites any earlier value.
    const auto set = [](const char* name, const char* value) {
      if (value == nullptr) {
        unsetenv(name);
      } else {
        setenv(name, value, 1);
      }
    };
    set("KST90_COM_DIR", c.com_dir);
    set("XDG_RUNTIME_DIR", c.runtime_dir);
    set("HOME", c.home);
    // The variables change for the whole test process and stay as the last case left them.
    EXPECT_EQ(platform::posix::DefaultComRoots().com_dir, fs::path(c.expected)) << c.expected;
  }
  // dev_dir is /dev whatever the environment holds.
  EXPECT_EQ(platform::posix::DefaultComRoots().dev_dir, fs::path("/dev"));
}

}  // namespace
