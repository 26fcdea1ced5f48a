#pragma once
// The run-time text functions (text/text.h) under the form library's name,
// for the backends and the wizard files that spell them forms::, as the
// form library of the platform names them.

#include "text/text.h"

namespace forms {

using text::AnsiUpperCase;
using text::Format;
using text::StrToIntDef;
using text::Trim;

}  // namespace forms
