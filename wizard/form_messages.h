#pragma once
// The messages the sequencer posts to the wizard's own window (WM_USER + n),
// and the reasons WM_DEVICE_REJECTED carries.

#include <cstdint>

inline constexpr unsigned WM_LINK_FAILURE = 1025;      // wParam: the link's result code
inline constexpr unsigned WM_POWER_ON_TIMEOUT = 1029;  // wParam: 0
inline constexpr unsigned WM_STEP_DONE = 1030;         // wParam: 0
inline constexpr unsigned WM_DEVICE_REJECTED = 1031;   // wParam: a REJECT_* reason

inline constexpr std::uintptr_t REJECT_WRONG_DEVICE = 0;
inline constexpr std::uintptr_t REJECT_SERIAL_NUMBER = 1;
inline constexpr std::uintptr_t REJECT_NOT_OLDER = 2;
inline constexpr std::uintptr_t REJECT_VARIANT = 3;
inline constexpr std::uintptr_t REJECT_TOO_OLD = 6;
