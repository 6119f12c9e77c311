/*
 * Gives the drag source reference counting and its drop or cancel decision, plus a drag-image
 * helper that hands the bitmap straight to the platform.
 */
#include "toolkit/window/drop_source.h"

#include "platform/base/messages.h"

namespace Zelvo {

ULONG CIDropSource::AddRef() { return static_cast<ULONG>(++references_); }

ULONG CIDropSource::Release() {
  const int left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

HRESULT CIDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keys) {
  if (escapePressed) return DRAGDROP_S_CANCEL;
  if ((keys & (MK_LBUTTON | MK_RBUTTON)) == 0) {
    // Recorded so that after the drag IsDropped can tell a drop from a cancel.
    dropped_ = TRUE;
    return DRAGDROP_S_DROP;
  }
  return S_OK;
}

HRESULT CIDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

HRESULT CDragSourceHelper::InitializeFromBitmap(HBITMAP bitmap, POINT& point, RECT&, IDataObject*, COLORREF colourKey) {
  if (bitmap == nullptr) return E_INVALIDARG;
  platform::SetDragImage(bitmap, point, colourKey);
  return S_OK;
}

HRESULT CDragSourceHelper::InitializeFromWindow(HWND, POINT&, IDataObject*) { return E_NOTIMPL; }

}  // namespace Zelvo
