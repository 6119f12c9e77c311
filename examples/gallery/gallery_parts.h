// The parts of the gallery's "Zelvo widgets" window: each adds its controls inside `area` of
// the window and handles their notifications itself. One line per part.
#pragma once

#include "platform/base/geometry.h"
#include "toolkit/window/mdialog.h"

// Menus with a sub-menu, a pop-up window and the loading window.
void AddWidgets2Demo(Zelvo::MDialog& dialog, CRect area);
