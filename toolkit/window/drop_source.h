// CIDropSource: the source's side of a drag (when to drop or cancel, which
// cursors); CDragSourceHelper: the picture that follows the pointer during the
// drag.
#pragma once

#include "platform/core/drag_drop.h"

namespace Zelvo {

class CIDropSource : public IDropSource {
 public:
  CIDropSource() = default;
  CIDropSource(const CIDropSource&) = delete;
  CIDropSource& operator=(const CIDropSource&) = delete;

  ULONG AddRef() override;
  ULONG Release() override;
  // Escape cancels; neither the left nor the right button held any more drops.
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keys) override;
  HRESULT GiveFeedback(DWORD effect) override;
  BOOL IsDropped() const { return dropped_; }

 protected:
  ~CIDropSource() override = default;

 private:
  int references_ = 1;
  BOOL dropped_ = FALSE;
};

class CDragSourceHelper {
 public:
  // The drag image for the next drag: `bitmap` with `point` (in the bitmap)
  // under the pointer; pixels of `colourKey` are left out. `rect` and `data`
  // are accepted for the shape's sake.
  HRESULT InitializeFromBitmap(HBITMAP bitmap, POINT& point, RECT& rect, IDataObject* data, COLORREF colourKey);
  // No window can paint its own drag image here: E_NOTIMPL.
  HRESULT InitializeFromWindow(HWND window, POINT& point, IDataObject* data);
};

}  // namespace Zelvo
