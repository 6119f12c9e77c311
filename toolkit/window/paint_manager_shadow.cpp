// The paint manager's window shadow: the forwarders that take more than one step.
#include "toolkit/core/manager.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

void PaintManager::CreateShadow(bool show, bool force) {
  MShadow::Initialize(Manager::GetInstance(), force ? TRUE : FALSE);
  shadow_.ShowShadow(show);
  shadow_.Create(this);
}

BOOL PaintManager::SetShadowImage(const wchar_t* fileName, CRect corner) {
  const BOOL result = shadow_.SetImage(fileName);
  shadow_.SetShadowCorner(corner);  // refuses a corner with a negative side
  return result;
}

BOOL PaintManager::SetShadowImage(UINT resourceId, CRect corner) {
  const BOOL result = shadow_.SetImage(resourceId);
  shadow_.SetShadowCorner(corner);
  return result;
}

}  // namespace Zelvo
