// Must not compile: the build test expects the compiler to stop on both
// texts, naming each fault.
#include "text/cp1252.h"

using text::operator""_cp1252;

const char* const kNoWindows1252Byte = "Ω"_cp1252;
const char* const kNotUtf8 =
    "Fran\xE7"
    "ais"_cp1252;
