#pragma once
// What a screen reader reads of a form's controls through MSAA
// (AccessibleObjectFromWindow): each shown control's name (its own text,
// or the name given for screen readers) and role, and no control that
// takes the focus without a name.

#include <ostream>

#include "forms/form.h"
#include "forms/win32/win32_backend.h"

namespace kst_test {

// Writes one line per difference to out; returns their count.
int CompareWithReader(const forms::win32::Win32Backend& backend, const forms::Form& form,
                      std::ostream& out);

}  // namespace kst_test
