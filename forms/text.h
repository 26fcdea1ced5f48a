#pragma once
// The run-time text functions (text/text.h) under the form library's name,
// for the backends and the wizard files that still spell them forms::. Goes
// when those files name text/ themselves (issue 21).

#include "text/text.h"

namespace forms {

using text::AnsiUpperCase;
using text::Format;
using text::StrToIntDef;
using text::Trim;

}  // namespace forms
