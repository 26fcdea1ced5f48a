#pragma once
// How a COM port number names a serial device on Linux, so that the port map
// and the serial layer agree:
//   1. A real port of rule 3 keeps its number: /dev/ttyUSB<k> or
//      /dev/ttyACM<k> that exists, /dev/ttyS<k> with a UART behind it.
//   2. Otherwise <com dir>/COMn, a symbolic link to a tty, names COMn. The com
//      dir is $KST90_COM_DIR, or $XDG_RUNTIME_DIR/kst90-com, or ~/.kst90-com
//      when neither is set. Another account could put a device of its own
//      behind such a link, so the folder counts only when it is a real folder
//      (not a link) owned by us that nobody else may write, and a link in it
//      only when it is ours. A file COMn.device beside the link, if present,
//      holds the device object name the port map shows for it (for instance
//      \Device\Silabser0).
//   3. Otherwise /dev/ttyS<k> is COM(k+1), /dev/ttyUSB<k> is COM(33+k) and
//      /dev/ttyACM<k> is COM(65+k), for k from 0 to 31.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

struct ComRoots {
  std::filesystem::path dev_dir;           // normally /dev
  std::filesystem::path com_dir;           // normally as rule 2 says; empty for none
  std::filesystem::path sys_dir = "/sys";  // where a ttyS port's UART type is read
};

// The roots of the running process: /dev, /sys and the com dir from the environment.
ComRoots DefaultComRoots();

// Whether com_dir may name ports: a folder, not a link, owned by this
// process's user and writable by nobody else.
bool TrustedComDir(const std::filesystem::path& com_dir);

// Why com_dir, which exists, does not count (its owner, its mode, a link),
// as a sentence for the user; empty when it counts or is not there.
std::string ComDirRefusal(const std::filesystem::path& com_dir);

// Whether /dev/<tty_name> is a port that rule 1 keeps.
bool RealTty(const std::string& tty_name, const ComRoots& roots);

// <com dir>/COMn and <com dir>/COMn.device.
std::filesystem::path ComLinkPath(int n, const ComRoots& roots);
std::filesystem::path ComDeviceNamePath(int n, const ComRoots& roots);

// <com dir>/COMn when rule 2 lets it name COMn: the folder counts, and the
// link in it is a symbolic link of ours that leads to a terminal (opened
// without waiting to tell) or dangles; else nullopt.
std::optional<std::filesystem::path> TrustedComLink(int n, const ComRoots& roots);

// The device file that COMn opens: the real port of rule 1, else the com-dir
// link of rule 2 when it counts (even dangling), else the /dev name of rule 3;
// nullopt when no rule names COMn.
std::optional<std::filesystem::path> DevicePathForCom(int n, const ComRoots& roots);

// The COM number whose device (as DevicePathForCom gives it) is the device
// at path, symbolic links followed on both sides: a tty of rule 1 or 3, or
// what a COM-dir link of rule 2 leads to. nullopt when the path does not
// exist or no COM number opens that device.
std::optional<int> ComForDevicePath(const std::filesystem::path& path, const ComRoots& roots);

// Rule 3 both ways: "ttyUSB2" <-> 35. Names outside the rule give nullopt.
std::optional<int> ComForTtyName(std::string_view tty_name);
std::optional<std::string> TtyNameForCom(int n);

// "COM12" -> 12; anything else gives nullopt.
std::optional<int> ComForLinkName(std::string_view name);

// The contents of COMn.device without its line end; nullopt when it is absent
// or when the com dir does not count.
std::optional<std::string> ComDeviceName(int n, const ComRoots& roots);

}  // namespace platform::posix
