// The parts of the gallery's "Zelvo widgets" window: each creates its controls inside `area`
// of the dialog and handles their notifications itself.
#pragma once

#include "platform/base/geometry.h"

namespace Zelvo {
class MDialog;
}

// Scroll bars (a scrolling container), sliders and progress bars.
void AddRangeWidgetsDemo(Zelvo::MDialog& dialog, CRect area);
