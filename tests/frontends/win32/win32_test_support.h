#pragma once
// Helpers for tests that run the Win32 backend on real windows (under Wine
// on a virtual display): reading a window's text, finding the open message
// box, and comparing what the native windows show with the component
// model (texts, visibility, state, geometry scaled to the window's DPI,
// list items and selection, progress), with every shown control inside
// its window and every shown label's text whole.

#include <windows.h>

#include <ostream>
#include <string>

#include "forms/form.h"
#include "forms/win32/win32_backend.h"

namespace kst_test {

// The control of a message box that holds its text.
inline constexpr int kMessageBoxTextId = 0xFFFF;

// A window's text, in Windows-1252 as the components hold it.
std::string WindowText(HWND hwnd);

// The first window of this thread of the given class (only a visible one
// when visible_only), or nullptr.
HWND ThreadWindowOfClass(const wchar_t* class_name, bool visible_only);

// The visible message box of this thread, if one is open.
HWND OpenMessageBox();

// Writes one line per difference to out, each naming where; returns their count.
int CompareWithModel(forms::win32::Win32Backend& backend, const forms::Form& form,
                     std::ostream& out);

}  // namespace kst_test
