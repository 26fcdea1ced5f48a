#pragma once
// Why a device was refused, in words, for --info and the update history.

#include <cstdint>

// Why the device check refused a device; the version tells an already
// updated device from one with a newer version.
const char* RefusalName(std::uintptr_t reason, unsigned major, unsigned minor);
