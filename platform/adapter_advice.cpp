/*
 * Builds the advice shown when opening a COM port fails. It picks one message pair by the system
 * error and, for a port that does not exist, by what the serial-port map lists. Each pair holds
 * its French text first and its English text second, with %s slots that Fill fills from the values
 * it is given.
 */
#include "platform/adapter_advice.h"

#include "platform/serial_api.h"

namespace platform {

namespace {

constexpr WordPair kDriverAdvice = {
    "branchez-le ; si aucun port COM n'apparaît pour lui (Gestionnaire de périphériques, Ports "
    "(COM et LPT)), installez son pilote, le pilote CP210x USB to UART Bridge, puis rebranchez-le",
    "plug it in; if no COM port appears for it (Device Manager, Ports (COM & LPT)), install its "
    "driver, the CP210x USB to UART bridge driver, then plug it in again"};
constexpr WordPair kRefused = {
    "%s est utilisé par un autre programme, ou ce compte ne peut pas l'ouvrir : fermez le "
    "programme qui l'a ouvert (un terminal, un autre outil de mise à jour), puis réessayez",
    "%s is in use by another program, or this account may not open it: close the program that "
    "has it open (a terminal, another updater), then try again"};
constexpr WordPair kShared = {"%s est utilisé par un autre programme : fermez-le, puis réessayez",
                              "%s is in use by another program: close it, then try again"};
constexpr WordPair kNoPortAtAll = {
    "Aucun port série sur cet ordinateur : l'adaptateur USB du fabricant manque : %s",
    "No serial port on this computer: the maker's USB adapter is missing: %s"};
constexpr WordPair kAdapterElsewhere = {"%s n'existe pas ; l'adaptateur USB du fabricant est %s",
                                        "%s is not there; the maker's USB adapter is %s"};
constexpr WordPair kAdapterMissing = {
    "L'adaptateur USB du fabricant n'est pas parmi les ports série (%s) : %s",
    "The maker's USB adapter is not among the serial ports (%s): %s"};

}  // namespace

// Checks run in order: access denied, then sharing violation, and only a file-not-found error goes
// further. Any other code, including 0, gives empty advice. For a missing port, the first map
// value that is the maker's adapter wins and names its port. Otherwise every listed name is joined
// with ", ", so COM1 and COM3 give "COM1, COM3".
std::string AdapterAdvice(int port, std::uint32_t error,
                          const std::vector<SerialPortMapValue>& ports, std::int32_t language) {
  const std::string name = "COM" + std::to_string(port);
  if (error == kErrorAccessDenied) return Fill(kRefused, language, {name});
  if (error == kErrorSharingViolation) return Fill(kShared, language, {name});
  if (error != kErrorFileNotFound) return {};
  const char* driver_advice = In(kDriverAdvice, language);
  if (ports.empty()) return Fill(kNoPortAtAll, language, {driver_advice});
  std::string listed;
  for (const SerialPortMapValue& value : ports) {
    if (IsMakersAdapter(value)) return Fill(kAdapterElsewhere, language, {name, value.data});
    listed += (listed.empty() ? "" : ", ") + value.data;
  }
  return Fill(kAdapterMissing, language, {listed, driver_advice});
}

}  // namespace platform
