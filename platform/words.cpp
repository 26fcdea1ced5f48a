/*
 * Replaces each "%s" in format with the next argument, in order; a "%s" left without an argument
 * becomes empty, and extra arguments are dropped.
 */
#include "platform/words.h"

namespace platform {

std::string Fill(std::string_view format, std::initializer_list<std::string_view> arguments) {
  std::string text;
  const auto* argument = arguments.begin();
  std::size_t start = 0;
  // Only format is searched, so a "%s" inside an argument stays as it is; e.g. Fill("%s-%s",
  // {"a"}) gives "a-".
  for (std::size_t at; (at = format.find("%s", start)) != std::string_view::npos; start = at + 2) {
    text.append(format.substr(start, at - start));
    if (argument != arguments.end()) text.append(*argument++);
  }
  text.append(format.substr(start));
  return text;
}

}  // namespace platform
