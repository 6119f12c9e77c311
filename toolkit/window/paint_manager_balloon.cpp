#include "toolkit/window/paint_manager.h"

namespace Zelvo {

// The balloon window arrives with the balloon-tip work; until then there is none to show.
BOOL PaintManager::SetAirBladderMsg(const wchar_t*, POINT, int, int) { return FALSE; }
BOOL PaintManager::ShowAirBladder(BOOL, int) { return FALSE; }

}  // namespace Zelvo
