// The library as a whole: the one file that sees every floor of the toolkit (toolkit/README.md).
// At load it hands the core's factories the builder of the control classes, so that windows and
// containers make controls by class name without knowing the classes.
#include "toolkit/controls/control_classes.h"
#include "toolkit/core/control_factory.h"

namespace Zelvo {

namespace {

struct ControlClassesAtLoad {
  ControlClassesAtLoad() { InstallControlBuilder(&BuildControlClass); }
};

const ControlClassesAtLoad installed;

}  // namespace

}  // namespace Zelvo
