#pragma once
// Text from a file or a device made safe to print on a terminal: a control
// byte (an escape sequence could reset or rewrite the screen) or any byte
// outside printable ASCII is shown as \xNN, and a backslash as \\.

#include <string>
#include <string_view>

std::string PrintableText(std::string_view text);
