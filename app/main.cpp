/*
 * The terminal build's entry point, where usage text goes to standard error for an error and to
 * standard output otherwise.
 */
#include <iostream>

#include "app/program_entry.h"

int main(int argc, char** argv) {
  const EntryPoint entry{.terminal = true, .show_usage = [](const std::string& text, bool error) {
                           (error ? std::cerr : std::cout) << text;
                         }};
  return ProgramEntry(argc, argv, entry);
}
