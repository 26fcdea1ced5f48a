/*
 * Does the same wait with WSAPoll, using the normal-data read and write flags.
 */
#include <winsock2.h>

#include <algorithm>

#include "receipts/socket_wait.h"

namespace receipts {

SocketWait WaitForSocket(int socket, bool for_reading, bool for_writing,
                         std::chrono::steady_clock::time_point deadline) {
  WSAPOLLFD entry{};
  entry.fd = static_cast<SOCKET>(socket);
  entry.events =
      static_cast<short>((for_reading ? POLLRDNORM : 0) | (for_writing ? POLLWRNORM : 0));
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return SocketWait::TimedOut;
    // Capped at 60 s per call and recomputed each turn, as on POSIX; unlike there, any negative
    // result ends the wait as Failed, with no retry.
    const int ready =
        WSAPoll(&entry, 1, static_cast<INT>(std::min<long long>(left.count(), 60000)));
    if (ready > 0) return SocketWait::Ready;
    if (ready < 0) return SocketWait::Failed;
  }
}

}  // namespace receipts
