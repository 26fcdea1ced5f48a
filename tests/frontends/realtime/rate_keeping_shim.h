#pragma once
// The pieces of the rate-keeping shim (rate_keeping_shim.cpp) that both of
// its halves use.

namespace kst_test {

// Unix 98 pseudo-terminal slaves, the only terminals the shim changes.
__attribute__((visibility("hidden"))) bool IsPtySlave(int fd);

}  // namespace kst_test
