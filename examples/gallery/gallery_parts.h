// The gallery's parts: each adds its controls inside `area` of the dialog and handles them itself.
#pragma once

#include "platform/base/geometry.h"
#include "toolkit/window/mdialog.h"

void AddShadowTipDemo(Zelvo::MDialog& dialog, CRect area);
