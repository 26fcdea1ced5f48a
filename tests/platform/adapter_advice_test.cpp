// What a Windows user is told about a port that failed, for each port map.
#include "platform/adapter_advice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/serial_api.h"

namespace {

using platform::SerialPortMapValue;

// In English and in French, the language a run's own words are in.
TEST(AdapterAdviceTest, NamesTheDriverToInstallOrTheCauseOfARefusal) {
  // An empty port map: for a missing port, the advice then says the computer has no serial port at
  // all.
  const std::vector<SerialPortMapValue> none;
  // Two ports, neither under a \Device\Silabser name; the expected advice lists both COM names in
  // map order, then the driver text.
  const std::vector<SerialPortMapValue> without_adapter{{"\\Device\\Serial0", "COM1"},
                                                        {"\\Device\\VCP0", "COM5"}};
  // Here a \Device\Silabser entry sits at COM4, so the advice for a missing COM9 points to COM4
  // and says nothing of drivers.
  const std::vector<SerialPortMapValue> with_adapter{{"\\Device\\Serial0", "COM1"},
                                                     {"\\Device\\Silabser0", "COM4"}};
  // Tail of the English advice, shared by the two cases where no adapter is in the map.
  const std::string driver =
      "plug it in; if no COM port appears for it (Device Manager, Ports (COM & LPT)), install its "
      "driver, the CP210x USB to UART bridge driver, then plug it in again";
  // French counterpart of the driver tail, used by the same two cases.
  const std::string pilote =
      "branchez-le ; si aucun port COM n'apparaît pour lui (Gestionnaire de périphériques, Ports "
      "(COM et LPT)), installez son pilote, le pilote CP210x USB to UART Bridge, puis "
      "rebranchez-le";
  const struct {
    const char* label;
    std::uint32_t error;
    // A reference: each case binds to one of the vectors above, which live until the end of the
    // test.
    const std::vector<SerialPortMapValue>& ports;
    std::string english;
    std::string french;
  } cases[] = {
      {"no port at all", platform::kErrorFileNotFound, none,
       "No serial port on this computer: the maker's USB adapter is missing: " + driver,
       "Aucun port série sur cet ordinateur : l'adaptateur USB du fabricant manque : " + pilote},
      {"no adapter", platform::kErrorFileNotFound, without_adapter,
       "The maker's USB adapter is not among the serial ports (COM1, COM5): " + driver,
       "L'adaptateur USB du fabricant n'est pas parmi les ports série (COM1, COM5) : " + pilote},
      {"adapter elsewhere", platform::kErrorFileNotFound, with_adapter,
       "COM9 is not there; the maker's USB adapter is COM4",
       "COM9 n'existe pas ; l'adaptateur USB du fabricant est COM4"},
      {"access denied", platform::kErrorAccessDenied, with_adapter,
       "COM9 is in use by another program, or this account may not open it: close the program "
       "that has it open (a terminal, another updater), then try again",
       "COM9 est utilisé par un autre programme, ou ce compte ne peut pas l'ouvrir : fermez le "
       "programme qui l'a ouvert (un terminal, un autre outil de mise à jour), puis réessayez"},
      {"sharing violation", platform::kErrorSharingViolation, with_adapter,
       "COM9 is in use by another program: close it, then try again",
       "COM9 est utilisé par un autre programme : fermez-le, puis réessayez"},
      {"opened, silent", 0, none, "", ""},
      {"another failure", platform::kErrorGenFailure, none, "", ""},
  };
  // Every case asks about COM9, which no map contains; error 0 and a general failure both expect
  // an empty string, meaning nothing to advise.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::AdapterAdvice(9, c.error, c.ports), c.english) << c.label;
    // With platform::kFrench the French text is expected; without a language argument, the English
    // one.
    EXPECT_EQ(platform::AdapterAdvice(9, c.error, c.ports, platform::kFrench), c.french) << c.label;
  }
}

}  // namespace
