// Must not compile: the build test expects the compiler to stop on both
// texts, naming each fault.
#include "forms/cp1252.h"

using forms::operator""_cp1252;

const char* const kNoWindows1252Byte = "Ω"_cp1252;
const char* const kNotUtf8 =
    "Fran\xE7"
    "ais"_cp1252;
