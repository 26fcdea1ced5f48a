#pragma once
// The display's scale. Forms are laid out for 96 dots per inch; on a display
// set to another DPI every position, size and font height is multiplied by
// DPI / 96, so the windows keep their proportions and stay sharp instead of
// being stretched by the system. The functions of recent systems are looked
// up at run time, with the older ones as fallbacks.

#include <windows.h>

namespace forms::win32 {

// The DPI the forms are laid out for.
inline constexpr UINT kDesignDpi = 96;

// Asks to be told each monitor's own DPI (per-monitor v2, else per-monitor,
// else the system's). The manifest asks the same; this covers a program
// started without it.
void DeclareDpiAware();

// The DPI of the monitor a window is on; the system's when the system
// cannot tell a window's own.
UINT WindowDpi(HWND hwnd);
UINT SystemDpi();

// A length at 96 DPI as it is at dpi, rounded to the nearest pixel.
inline int Scale(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

// The window rectangle around client for the given styles, with the frame's
// metrics at dpi.
RECT FrameAround(RECT client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace forms::win32
