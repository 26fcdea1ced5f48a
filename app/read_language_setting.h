#pragma once
// The language index kept by the maker's sibling software in its settings
// file, "<Windows directory>\ZerbiumV1.CFG", as "Langue=<index>;".

#include <optional>

#include "platform/system_services.h"

// 0 French, 1 English as stored; 0 when there is no file or no usable value.
// Other integers are returned as found (the wizard ignores them). Throws
// platform::FileOpenError when the file exists but cannot be opened.
int ReadLanguageSetting(platform::SystemServices& system);
// The same, but nullopt when there is no file or no integer for the key: a
// language the file does not give was not chosen.
std::optional<int> ReadLanguageChoice(platform::SystemServices& system);

// Kst90Verify=1; in the same file: every update of the run reads back what
// it wrote, as --verify asks (an opt-in of this program's own; the maker's
// software writes no such key). False without the key or with another
// value, and when the file cannot be opened (ReadLanguageSetting says so).
bool ReadVerifySetting(platform::SystemServices& system);
