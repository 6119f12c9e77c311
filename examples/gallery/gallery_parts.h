// The gallery's parts, each in a file of its own: a part makes its controls
// inside `area` of the dialog and handles their notifications itself.
#pragma once

#include "platform/base/geometry.h"

namespace Zelvo {
class MDialog;
}

void AddEditDemo(Zelvo::MDialog &dialog, CRect area);
