#pragma once
// Waiting on libpq's socket with the program's own deadline, so that a
// server that accepts and never answers holds up no one past it.

#include <chrono>

namespace receipts {

enum class SocketWait { Ready, TimedOut, Failed };

SocketWait WaitForSocket(int socket, bool for_reading, bool for_writing,
                         std::chrono::steady_clock::time_point deadline);

}  // namespace receipts
