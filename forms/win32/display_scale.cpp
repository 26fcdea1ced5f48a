/*
 * Sets the process's DPI awareness and reports the DPI of the screen or of one window. The newer
 * user32 entry points are found by name at run time, and the older calls are used when a lookup or
 * a call fails.
 */
#include "forms/win32/display_scale.h"

namespace forms::win32 {

namespace {

// Looks a user32 function up by name: recent systems only have some.
template <class Function>
Function User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // The cast goes through void* because GetProcAddress returns a FARPROC, a function pointer of
  // another type. A missing name yields null, which callers treat as "use the fallback".
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

void DeclareDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (const auto set = User32Function<SetContext>("SetProcessDpiAwarenessContext")) {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then _PER_MONITOR_AWARE.
    if (set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) != FALSE) return;
    // Systems that know the call but not the v2 context refuse the first try, so the older
    // per-monitor context comes next.
    if (set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3))) != FALSE) return;
    // Refused also when the manifest has settled it already.
    if (GetLastError() == ERROR_ACCESS_DENIED) return;
  }
  SetProcessDPIAware();
}

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // With no screen DC the DPI reads as zero and the design DPI is returned instead, so callers
  // never scale by zero.
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT WindowDpi(HWND hwnd) {
  using GetForWindow = UINT(WINAPI*)(HWND);
  static const auto get = User32Function<GetForWindow>("GetDpiForWindow");
  if (get != nullptr && hwnd != nullptr) {
    if (const UINT dpi = get(hwnd); dpi > 0) return dpi;
  }
  return SystemDpi();
}

RECT FrameAround(RECT client, DWORD style, DWORD ex_style, UINT dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
  // When the DPI-aware variant is missing or fails, the frame is measured at the system's DPI
  // instead.
  if (adjust == nullptr || adjust(&client, style, FALSE, ex_style, dpi) == FALSE) {
    AdjustWindowRectEx(&client, style, FALSE, ex_style);
  }
  return client;
}

}  // namespace forms::win32
