#pragma once
// Whether a front end's output may be redrawn in place (a line rewritten
// as progress moves, bold and italic shown) or must be plain lines, each
// printed once and in order, for screen readers and log files.

namespace forms {

// True for a terminal that can redraw (TERM is not "dumb") when plain
// lines were not asked for (--plain).
bool LiveOutput(int fd, bool plain);

}  // namespace forms
