#pragma once
// The form of the program's text tables (the wizard's catalogue, the about
// box's texts): each entry is a named pair of Windows-1252 strings, written
// in UTF-8 in the source and converted when compiled (the _cp1252 literal);
// those holding placeholders are printf-style formats for Format (%s device
// name, %i, %.1f, %010lu, %%). Select with the language index:
// Key[Language], 0 French, 1 English.

// Index 0 French, index 1 English.
using TextPair = const char* const[2];
