/*
 * Waits with poll until the socket can be read or written, or until the deadline.
 */
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "receipts/socket_wait.h"

namespace receipts {

SocketWait WaitForSocket(int socket, bool for_reading, bool for_writing,
                         std::chrono::steady_clock::time_point deadline) {
  pollfd entry{};
  entry.fd = socket;
  entry.events = static_cast<short>((for_reading ? POLLIN : 0) | (for_writing ? POLLOUT : 0));
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return SocketWait::TimedOut;
    // Each poll waits at most 60 s and the time left is worked out again on each turn, so a far
    // deadline cannot overflow the int timeout; a signal (EINTR) only restarts the wait.
    const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
    if (ready > 0) return SocketWait::Ready;
    if (ready < 0 && errno != EINTR) return SocketWait::Failed;
  }
}

}  // namespace receipts
