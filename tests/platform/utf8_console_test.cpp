// A console shows the program's UTF-8 while the guard lives, and its own
// code page again after; a pipe or a file is no console and changes nothing.
#include "platform/win32/utf8_console.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8ConsoleTest, ConsoleShowsUtf8WhileTheGuardLives) {
  if (GetConsoleWindow() == nullptr && !AllocConsole()) GTEST_SKIP() << "no console to be had";
  HANDLE console =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetConsoleOutputCP(850));
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  {
    const platform::win32::Utf8Console pipe_only({write_end, INVALID_HANDLE_VALUE, nullptr});
    EXPECT_EQ(GetConsoleOutputCP(), 850u);
  }
  {
    const platform::win32::Utf8Console guard({write_end, console});
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  }
  EXPECT_EQ(GetConsoleOutputCP(), 850u);
  CloseHandle(read_end);
  CloseHandle(write_end);
  CloseHandle(console);
}

}  // namespace
