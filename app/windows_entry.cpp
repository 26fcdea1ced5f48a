#include "app/windows_entry.h"

#include <windows.h>

#include <shellapi.h>

#include "app/run_program.h"
#include "forms/win32/wide_text.h"

std::vector<std::string> CommandLineWords() {
  std::vector<std::string> words;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return words;
  for (int i = 0; i < count; ++i) words.push_back(forms::win32::WideToCp1252(arguments[i]));
  LocalFree(arguments);
  return words;
}

EntryPoint WindowsEntryPoint() {
  return EntryPoint{.terminal = false, .show_usage = [](const std::string& text, bool error) {
                      MessageBoxW(
                          nullptr, forms::win32::Cp1252ToWide(text).c_str(),
                          forms::win32::Cp1252ToWide(kApplicationTitle).c_str(),
                          MB_OK | MB_TASKMODAL | (error ? MB_ICONERROR : MB_ICONINFORMATION));
                    }};
}

std::vector<const char*> ArgumentPointers(const std::vector<std::string>& words) {
  std::vector<const char*> pointers;
  for (const std::string& word : words) pointers.push_back(word.c_str());
  pointers.push_back(nullptr);
  return pointers;
}
