#include "platform/win32/utf8_console.h"

namespace platform::win32 {

Utf8Console::Utf8Console(std::initializer_list<HANDLE> handles) {
  for (HANDLE handle : handles) {
    DWORD mode = 0;
    // A file or a pipe takes the bytes as they are: only a console reads them.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
      continue;
    const UINT current = GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) previous_ = current;
    return;
  }
}

Utf8Console::~Utf8Console() {
  if (previous_ != 0) SetConsoleOutputCP(previous_);
}

}  // namespace platform::win32
