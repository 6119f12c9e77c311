// The off-screen surfaces of a control: its cached look and its animation frame.
#include "platform/gdi/gdi.h"
#include "toolkit/core/mcontrol.h"

namespace Zelvo {

namespace {
// Both null and the all-ones pointer value count as no handle.
bool IsLiveHandle(const void* handle) {
  return handle != nullptr && handle != reinterpret_cast<const void*>(static_cast<intptr_t>(-1));
}
}  // namespace

void MControl::ReleaseSurface(MemorySurface& surface) {
  if (IsLiveHandle(surface.dc)) {
    // The DC's earlier object goes back in first, so the bitmap is no longer selected when it is
    // deleted.
    if (IsLiveHandle(surface.previous)) ::SelectObject(surface.dc, surface.previous);
    ::DeleteDC(surface.dc);
  }
  if (IsLiveHandle(surface.bitmap)) ::DeleteObject(surface.bitmap);
  // The surface is reset to zeros, so releasing it a second time does nothing.
  surface = MemorySurface();
}

void MControl::CopyUnderlay(HDC& dc, int frame) {
  const int width = rect_.Width();
  ::BitBlt(cache_.dc, frame * width, 0, width, rect_.Height(), dc, rect_.left, rect_.top, SRCCOPY);
}

// Frame n starts n widths into the cache: frame 2 of a 30-pixel-wide control is copied from x =
// 60.
void MControl::ShowCachedFrame(HDC& dc, int frame) {
  if (cache_.dc == nullptr) return;
  const int width = rect_.Width();
  ::BitBlt(dc, rect_.left, rect_.top, width, rect_.Height(), cache_.dc, frame * width, 0, SRCCOPY);
}

// The size is recorded even for an empty surface. If either creation fails, nothing is selected
// and whatever was made stays in the struct for ReleaseSurface to free.
void MControl::CreateSurface(HDC& compatible, MemorySurface& surface, int width, int height) {
  surface.width = width;
  surface.height = height;
  if (width <= 0 || height <= 0) return;
  surface.dc = ::CreateCompatibleDC(compatible);
  surface.bitmap = ::CreateCompatibleBitmap(compatible, width, height);
  if (surface.dc != nullptr && surface.bitmap != nullptr) {
    surface.previous = ::SelectObject(surface.dc, surface.bitmap);
  }
}

}  // namespace Zelvo
