// The gallery's parts, each in a file of its own: one function per part that makes its controls
// inside `area` of the dialog and handles their notifications itself.
#pragma once

#include "platform/base/geometry.h"

namespace Zelvo {
class MDialog;
}

void AddDragDropDemo(Zelvo::MDialog& dialog, CRect area);
