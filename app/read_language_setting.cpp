#include "app/read_language_setting.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "text/text.h"

using text::StrToIntDef;
using text::Trim;

namespace {

constexpr std::uint32_t kDirectorySizeDeclared = 198;  // of a 200-byte buffer
constexpr std::uint32_t kMaxFileBytes = 200;

}  // namespace

int ReadLanguageSetting(platform::SystemServices& system) {
  return ReadLanguageChoice(system).value_or(0);
}

namespace {

// The file's text up to its first NUL (at most kMaxFileBytes), or nullopt
// when there is no file.
std::optional<std::string> SettingsText(platform::SystemServices& system) {
  char directory[200] = {};
  const std::uint32_t length = system.GetWindowsDirectoryA(directory, kDirectorySizeDeclared);
  // Without a whole directory name there is no path to the file: as if it were missing.
  if (length == 0 || length >= kDirectorySizeDeclared) return std::nullopt;
  const std::string path = std::string(directory) + "\\ZerbiumV1.CFG";
  if (!system.FileExists(path)) return std::nullopt;

  char contents[kMaxFileBytes + 1];
  std::uint32_t count = 0;
  {
    const auto stream = system.OpenRead(path);
    count = std::min(stream->Read(contents, kMaxFileBytes), kMaxFileBytes);
  }
  contents[count] = '\0';
  return std::string(contents);  // up to the first NUL
}

// The integer after key: from the key on, if it is there; otherwise, unless
// the key is required, the whole text is searched.
std::optional<int> SettingValue(std::string text, const std::string& key, bool key_required) {
  if (const auto at = text.find(key); at != std::string::npos) {
    text.erase(0, at);
  } else if (key_required) {
    return std::nullopt;
  }
  text = Trim(text);

  // Positions count from 1 with 0 for absent, so a missing "=" makes the value
  // everything before the first ";".
  const auto position = [&text](char c) {
    const auto found = text.find(c);
    return found == std::string::npos ? 0 : static_cast<long long>(found) + 1;
  };
  const long long equals = position('=');
  const long long semicolon = position(';');
  const long long value_length = semicolon - equals - 1;
  if (value_length < 1) return std::nullopt;
  const std::string value =
      Trim(text.substr(static_cast<std::size_t>(equals), static_cast<std::size_t>(value_length)));
  // No fallback answers for a value that is an integer.
  const std::int32_t parsed = StrToIntDef(value, 0);
  if (parsed != StrToIntDef(value, 1)) return std::nullopt;
  return parsed;
}

}  // namespace

std::optional<int> ReadLanguageChoice(platform::SystemServices& system) {
  const std::optional<std::string> text = SettingsText(system);
  if (!text) return std::nullopt;
  return SettingValue(*text, "Langue", false);
}

bool ReadVerifySetting(platform::SystemServices& system) {
  try {
    const std::optional<std::string> text = SettingsText(system);
    return text && SettingValue(*text, "Kst90Verify", true) == 1;
  } catch (const platform::FileOpenError&) {
    // The language's reading of the same file reports it, as it always has.
    return false;
  }
}
