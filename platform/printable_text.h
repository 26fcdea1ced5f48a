#pragma once
// Text from a file, a device or another program (its name, as the system
// tells it) made safe to print on a terminal: a control
// byte (an escape sequence could reset or rewrite the screen) or any byte
// outside printable ASCII is shown as \xNN. A backslash stays as it is: it
// is harmless on a terminal, and Windows paths are full of them.

#include <string>
#include <string_view>

std::string PrintableText(std::string_view text);
