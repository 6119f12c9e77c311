// The control classes that exist, by name: the control builder the factories of the core floor
// go through (toolkit/core/control_factory.h). The library installs it at load.
#pragma once

#include "toolkit/core/control_factory.h"

namespace Zelvo {

// Constructs the class of an exact, case-sensitive name with `args` after (owner, id, rect);
// null for a name it does not build.
MControl* BuildControlClass(const wchar_t* className, MObject* owner, UINT id, CRect rect, const ControlArgs& args);

}  // namespace Zelvo
