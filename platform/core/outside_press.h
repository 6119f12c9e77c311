// Presses outside the program's windows. Windows tells a program when the user clicks another
// program or the desktop: its active window is deactivated. An X desktop gives such a press to
// the other client and says nothing when no window manager moves the focus, and never for the
// windows it does not manage (menus and other override-redirect pop-ups). A pop-up that must
// close when the user works elsewhere therefore asks for those presses while it exists; the
// backend then reports every press outside the program's windows through InputMouseButton, and
// the core turns a press that lands on no window of the program into a loss of activation of
// the active window (input.cpp), as on Windows.
#pragma once

#include "platform/base/win_types.h"

namespace platform {

// `hwnd` (a top-level window) wants presses outside the program's windows seen while it is
// shown; false, or destroying the window, ends it. The last window that asked is served first.
void ReportPressesOutside(HWND hwnd, bool report);

}  // namespace platform
