#pragma once
// Names for screen readers (MSAA, and UI Automation through it) where a
// standard control's own would be wrong or missing: its window answers
// WM_GETOBJECT with the system's accessible object for it, but for the
// name, the role, the description and the value where ours are given.

#include <windows.h>

#include <string>
#include <utility>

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
  // What a screen reader reads as the control's description and value
  // (empty: the system's); read afresh by each WM_GETOBJECT, so the caller
  // tells the reader of a change with its WinEvent. The description says
  // what was announced while the control had the focus, and goes quietly
  // when the focus leaves: read again on the focus's return, it would be
  // stale news.
  void SetDescription(std::wstring description) { description_ = std::move(description); }
  void SetValue(std::wstring value) { value_ = std::move(value); }

  struct Own;  // what an accessible object is given of ours

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM w_param, LPARAM l_param,
                                    UINT_PTR id, DWORD_PTR self);

  HWND control_ = nullptr;
  std::wstring name_;
  long role_ = 0;
  std::wstring description_;
  std::wstring value_;
};

}  // namespace forms::win32
