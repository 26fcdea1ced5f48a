#pragma once
// How an attempt ended, in words and as the run's exit status, for the
// terminal, --info and the update history.

#include <cstdint>

// Why the device check refused a device; the version tells an already
// updated device from one with a newer version.
const char* RefusalName(std::uintptr_t reason, unsigned major, unsigned minor);

// The exit status of a refusal.
int RefusalStatus(std::uintptr_t reason);
