// The gallery's parts: each creates its controls inside `area` of the dialog and handles their
// notifications itself. The main window holds the shadow, tooltip and drag-and-drop parts; the
// "Zelvo widgets" window the others. One line per part.
#pragma once

#include "platform/base/geometry.h"
#include "toolkit/window/mdialog.h"

// Tooltips on two buttons that switch the window's shadow and step its darkness.
void AddShadowTipDemo(Zelvo::MDialog& dialog, CRect area);
// A picture that can be dragged out, and a drop zone for pictures and files.
void AddDragDropDemo(Zelvo::MDialog& dialog, CRect area);
// Scroll bars (a scrolling container), sliders and progress bars.
void AddRangeWidgetsDemo(Zelvo::MDialog& dialog, CRect area);
// Edit boxes: one line, a password, several lines.
void AddEditDemo(Zelvo::MDialog& dialog, CRect area);
// Menus with a sub-menu, a pop-up window and the loading window.
void AddWidgets2Demo(Zelvo::MDialog& dialog, CRect area);
