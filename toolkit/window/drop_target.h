// CIDropTarget: a window's drop target. It picks the first of its supported
// formats that the dragged data offers, negotiates the effect from the modifier
// keys and what the source allows, and hands the dropped medium to OnDrop.
#pragma once

#include <vector>

#include "platform/core/drag_drop.h"

namespace Zelvo {

class CIDropTarget : public IDropTarget {
 public:
  explicit CIDropTarget(HWND target);
  CIDropTarget(const CIDropTarget&) = delete;
  CIDropTarget& operator=(const CIDropTarget&) = delete;

  ULONG AddRef() override;
  // At 0 the object deletes itself.
  ULONG Release() override;

  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  // The effect rule: chooses *effect from `keys` (MK_CONTROL, MK_SHIFT) among
  // the effects *effect allows; false (and DROPEFFECT_NONE) when nothing can be
  // dropped.
  bool QueryDrop(DWORD keys, DWORD* effect);
  void AddSuportedFormat(FORMATETC& format);
  void SetTargetWnd(HWND target) { targetWindow_ = target; }
  HWND GetTargetWnd() const { return targetWindow_; }
  BOOL IsDropAllowed() const { return allowDrop_; }
  const FORMATETC* GetCurrentFormat() const { return currentFormat_; }
  // Where the pointer was at the last enter, move or drop (screen coordinates).
  POINT GetLastPoint() const { return lastPoint_; }

  // What the drop does; true tells the target to release the medium.
  virtual bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD* effect);

 protected:
  ~CIDropTarget() override;

 private:
  int references_ = 0;
  BOOL allowDrop_ = FALSE;
  // No shell drag-image helper exists here: a drag shows its image from the
  // source side.
  std::vector<FORMATETC> formats_;
  FORMATETC* currentFormat_ = nullptr;
  HWND targetWindow_;
  POINT lastPoint_{};
};

}  // namespace Zelvo
