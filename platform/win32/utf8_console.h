#pragma once
// The program's own words reach a console as UTF-8 (in French, with accented
// letters), while a console shows bytes in its own output code page (850 or
// 437 on most systems), which would turn "é" into two other letters. While
// this lives, a console among the handles shows UTF-8; its code page is
// restored after, for the programs that use the console next.

#include <windows.h>

#include <initializer_list>

namespace platform::win32 {

class Utf8Console {
 public:
  explicit Utf8Console(std::initializer_list<HANDLE> handles);
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  UINT previous_ = 0;  // the code page to restore; 0 when none was changed
};

}  // namespace platform::win32
