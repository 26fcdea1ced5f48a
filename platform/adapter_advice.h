#pragma once
// What a Windows user can do about a COM port that failed us, from the
// serial-port map (the maker's adapter is the value whose name holds
// "Silabser", as the port list marks it):
//   - a port that does not exist: when the map has no port at all or not the
//     maker's adapter, plug the adapter in and install its driver (the CP210x
//     USB to UART bridge); when the adapter is on another port, which one;
//   - a port refused (access denied) or shared out (sharing violation): in
//     use by another program, or not this account's to open.
// error: the system's code from opening the port, 0 when it opened but the
// device never answered. A line each without the last line end; empty when
// nothing is known. In language (kFrench, kEnglish: platform/words.h).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial_port_map.h"
#include "platform/words.h"

namespace platform {

std::string AdapterAdvice(int port, std::uint32_t error,
                          const std::vector<SerialPortMapValue>& ports,
                          std::int32_t language = kEnglish);

}  // namespace platform
