#pragma once
// What WinMain hands to the program's entry: the words of the process's
// command line, and the usage shown in a message box.

#include <string>
#include <vector>

#include "app/program_entry.h"

// The command line split as the C runtime splits it, the program's name first.
std::vector<std::string> CommandLineWords();

EntryPoint WindowsEntryPoint();

// argv for ProgramEntry over words, which must outlive it.
std::vector<const char*> ArgumentPointers(const std::vector<std::string>& words);
