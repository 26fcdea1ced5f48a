#include <windows.h>

#include "app/program_entry.h"
#include "app/windows_entry.h"
#include "platform/win32/utf8_console.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  const std::vector<std::string> words = CommandLineWords();
  const std::vector<const char*> argv = ArgumentPointers(words);
  // Standard output or error handed over as a console: the notices' French shown right.
  const platform::win32::Utf8Console console(
      {GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE)});
  return ProgramEntry(static_cast<int>(words.size()), argv.data(), WindowsEntryPoint());
}
