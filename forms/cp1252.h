#pragma once
// The Windows-1252 conversions (text/cp1252.h) under the form library's
// name, for the backends that convert at their edge and spell them forms::.

#include "text/cp1252.h"

namespace forms {

using text::Cp1252ToUtf8;
using text::Utf8ToCp1252;
using text::operator""_cp1252;

}  // namespace forms
