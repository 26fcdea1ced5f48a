#pragma once
// Names for screen readers (MSAA, and UI Automation through it) where a
// standard control's own would be wrong or missing: its window answers
// WM_GETOBJECT with the system's accessible object for it, but for the
// name, and for the role where one is given.

#include <windows.h>

#include <string>

namespace forms::win32 {

class ReaderName {
 public:
  ReaderName() = default;
  ~ReaderName() { Detach(); }
  ReaderName(const ReaderName&) = delete;
  ReaderName& operator=(const ReaderName&) = delete;

  // control reads as name (empty: the system's, from its text) and role
  // (0: the system's); a control made again must be attached again.
  void Attach(HWND control, std::wstring name, long role);
  void Detach();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM w_param, LPARAM l_param,
                                    UINT_PTR id, DWORD_PTR self);

  HWND control_ = nullptr;
  std::wstring name_;
  long role_ = 0;
};

}  // namespace forms::win32
