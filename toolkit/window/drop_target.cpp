/*
 * On DragEnter this drop target picks the first supported format that the data answers S_OK to. On
 * every enter, move and drop it runs QueryDrop to choose the effect from the modifier keys and
 * what the source allows. Drop fetches the medium in the chosen format, passes it to OnDrop and
 * releases it when OnDrop returns true.
 */
#include "toolkit/window/drop_target.h"

#include "platform/base/messages.h"

namespace Zelvo {

CIDropTarget::CIDropTarget(HWND target) : targetWindow_(target) {}

CIDropTarget::~CIDropTarget() = default;

ULONG CIDropTarget::AddRef() { return static_cast<ULONG>(++references_); }

ULONG CIDropTarget::Release() {
  const int left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

// Ctrl+Shift asks for link, Ctrl for copy and Shift for move, and an asked-for effect the source
// does not allow gives none. With no modifier the first allowed of copy, move and link is taken:
// no keys with MOVE|LINK allowed gives MOVE, while Shift with only COPY allowed gives NONE.
bool CIDropTarget::QueryDrop(DWORD keys, DWORD* effect) {
  if (effect == nullptr) return false;
  const DWORD allowed = *effect;
  if (!allowDrop_) {
    *effect = DROPEFFECT_NONE;
    return false;
  }
  DWORD wanted = DROPEFFECT_NONE;
  const bool control = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
  if (control && shift) {
    wanted = DROPEFFECT_LINK;
  } else if (control) {
    wanted = DROPEFFECT_COPY;
  } else if (shift) {
    wanted = DROPEFFECT_MOVE;
  }
  if (wanted != DROPEFFECT_NONE) {
    *effect = (allowed & wanted) != 0 ? wanted : DROPEFFECT_NONE;
  } else if (allowed & DROPEFFECT_COPY) {
    *effect = DROPEFFECT_COPY;
  } else if (allowed & DROPEFFECT_MOVE) {
    *effect = DROPEFFECT_MOVE;
  } else if (allowed & DROPEFFECT_LINK) {
    *effect = DROPEFFECT_LINK;
  } else {
    *effect = DROPEFFECT_NONE;
  }
  return *effect != DROPEFFECT_NONE;
}

void CIDropTarget::AddSuportedFormat(FORMATETC& format) {
  // The current format points into the list: it is only filled before any drag.
  formats_.push_back(format);
  currentFormat_ = nullptr;
}

HRESULT CIDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (data == nullptr) return E_INVALIDARG;
  lastPoint_ = POINT{point.x, point.y};
  currentFormat_ = nullptr;
  allowDrop_ = FALSE;
  // The order of formats_ is the order of preference: the first format the data accepts wins.
  for (FORMATETC& format : formats_) {
    if (data->QueryGetData(&format) == S_OK) {
      currentFormat_ = &format;
      allowDrop_ = TRUE;
      break;
    }
  }
  QueryDrop(keys, effect);
  return S_OK;
}

HRESULT CIDropTarget::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  lastPoint_ = POINT{point.x, point.y};
  QueryDrop(keys, effect);
  return S_OK;
}

HRESULT CIDropTarget::DragLeave() {
  allowDrop_ = FALSE;
  currentFormat_ = nullptr;
  return S_OK;
}

HRESULT CIDropTarget::Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (data == nullptr) return E_INVALIDARG;
  lastPoint_ = POINT{point.x, point.y};
  // Kept alive for the drop: OnDrop may close the window that owns this target.
  AddRef();
  if (QueryDrop(keys, effect) && allowDrop_ && currentFormat_ != nullptr) {
    STGMEDIUM medium;
    if (data->GetData(currentFormat_, &medium) == S_OK) {
      // When OnDrop returns false it keeps the medium and must release it itself.
      if (OnDrop(currentFormat_, medium, effect)) ReleaseStgMedium(&medium);
    }
  }
  // State is reset after every drop, so the next drag starts again from DragEnter's choice.
  allowDrop_ = FALSE;
  if (effect != nullptr) *effect = DROPEFFECT_NONE;
  currentFormat_ = nullptr;
  Release();
  return S_OK;
}

bool CIDropTarget::OnDrop(FORMATETC*, STGMEDIUM&, DWORD*) { return true; }

}  // namespace Zelvo
