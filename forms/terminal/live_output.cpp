/*
 * Redrawing is allowed only on a terminal, without --plain, whose TERM is unset or anything but
 * "dumb".
 */
#include "forms/terminal/live_output.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace forms {

bool LiveOutput(int fd, bool plain) {
  if (plain || isatty(fd) == 0) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::string_view(term) != "dumb";
}

}  // namespace forms
