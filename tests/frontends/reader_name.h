#pragma once
// The name a screen reader must read a control by, on every backend: the
// one given for screen readers, else a label's caption, else a button's
// caption without its '&' mark; Windows-1252, as the controls hold it.

#include <cstddef>
#include <string>

#include "forms/button.h"
#include "forms/component.h"
#include "forms/label.h"

namespace kst_test {

inline std::string WithoutMnemonic(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

// Empty when the control has no name to be read by.
inline std::string ExpectedReaderName(const forms::Control& control) {
  if (!control.AccessibleName().empty()) return control.AccessibleName();
  if (const auto* label = dynamic_cast<const forms::Label*>(&control)) return label->Caption();
  if (const auto* button = dynamic_cast<const forms::Button*>(&control))
    return WithoutMnemonic(button->Caption());
  return "";
}

}  // namespace kst_test
