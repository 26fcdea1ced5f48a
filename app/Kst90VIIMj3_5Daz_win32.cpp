#include <windows.h>

#include "app/program_entry.h"
#include "app/windows_entry.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  const std::vector<std::string> words = CommandLineWords();
  const std::vector<const char*> argv = ArgumentPointers(words);
  return ProgramEntry(static_cast<int>(words.size()), argv.data(), WindowsEntryPoint());
}
