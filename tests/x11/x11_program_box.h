// The program's message box for the tests that click it on a real server. Kept apart from the
// Xlib side: the toolkit's drawing headers and Xlib's macros cannot meet in one file.
#pragma once

#include <string>

namespace x11test {

// ShowMessageBox: shows the box and returns its answer when it closes.
unsigned ShowProgramMessageBox(const std::wstring &message, const std::wstring &title, int kind);

}  // namespace x11test
