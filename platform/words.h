#pragma once
// The program's own words for the terminal and the standard streams (not
// the window's texts, which are the wizard's): each a French/English pair
// written in UTF-8, kept next to the code that builds the message. The
// language travels as a parameter, indexed as the text tables index theirs.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::int32_t kFrench = 0;
inline constexpr std::int32_t kEnglish = 1;

// Index 0 French, index 1 English; a "%s" stands for each argument of Fill.
using WordPair = const char* const[2];

// The pair's words in language; English for any value but French.
inline const char* In(const WordPair& words, std::int32_t language) {
  return words[language == kFrench ? kFrench : kEnglish];
}

// The words with each "%s" replaced by the next argument, in order.
std::string Fill(std::string_view format, std::initializer_list<std::string_view> arguments);

inline std::string Fill(const WordPair& words, std::int32_t language,
                        std::initializer_list<std::string_view> arguments) {
  return Fill(In(words, language), arguments);
}

}  // namespace platform
