// MControlHost: what a control asks of the window it lives in. The window's paint manager
// (PaintManager, toolkit/window) is the one implementation; a control knows it only as this, so
// the control model needs nothing of the floors above it. A control's manager
// (MControl::GetManager) is its window's paint manager seen through this interface.
#pragma once

#include <mutex>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/win_types.h"
#include "toolkit/core/image_resource.h"

namespace Gdiplus {
class FontFamily;
}  // namespace Gdiplus

namespace Zelvo {

class MControl;

class MControlHost {
 public:
  // --- the control tree (lock order: toolkit/README.md) ---
  // The one recursive lock of the window's control tree; ControlLock names the same lock.
  virtual std::recursive_mutex& TreeLock() = 0;
  virtual std::recursive_mutex& ControlLock() = 0;
  // The window's top-level controls.
  virtual std::vector<MControl*>& GetControls() = 0;
  // A destroyed control must not be reached through hover, focus or the animation list.
  virtual void ForgetControl(MControl* control) = 0;

  // --- keyboard focus and the tooltip owner ---
  virtual MControl* GetFocusControl() const = 0;
  // Sets the focus pointer without calling SetControlFocus on anyone.
  virtual void AssignFocusControl(MControl* control) = 0;
  virtual LRESULT SetTooltip(const CString& text, CRect rect) = 0;
  virtual void ClearTooltip() = 0;
  virtual void SetTooltipCtrlID(int id) = 0;
  virtual int GetTooltipCtrlID() const = 0;

  // --- the window ---
  virtual HWND GetPaintWnd() const = 0;
  virtual BOOL IsLayered() const = 0;
  virtual void InvalidateRect(CRect rect, BOOL erase) = 0;
  // The scroll-bar image resources the window's scrolling controls take (0: their skin files).
  virtual UINT GetScrollVID() const = 0;
  virtual UINT GetScrollHID() const = 0;

  // --- timers ---
  // Joins the control to the window's animation tick; DeleteFSTimer takes one joining back.
  virtual BOOL AddMTimer(MControl* control) = 0;
  virtual BOOL DeleteFSTimer(MControl* control) = 0;
  // A window timer of the control, told apart from its other timers by `key`.
  virtual BOOL SetTimer(MControl* control, UINT key, UINT periodMs) = 0;

  // --- images and fonts of the window ---
  virtual ImgResInfo* AddImgResInfo(const wchar_t* fileName, int count) = 0;
  virtual ImgResInfo* AddImgResInfo(UINT resourceId, CString resourceType, int count, BOOL fromHost) = 0;
  virtual Gdiplus::FontFamily* FindTempFont(const wchar_t* name) = 0;

  // --- the balloon tip and drag pictures ---
  virtual BOOL SetAirBladderMsg(const wchar_t* text, POINT anchor, int type, int mode) = 0;
  virtual BOOL ShowAirBladder(BOOL show, int ownerId) = 0;
  // The part `rect` (relative to the control) of the control's picture as a new 32-bit bitmap.
  virtual HBITMAP GetDropBitmap(MControl* control, const CRect& rect, DWORD colour) = 0;

 protected:
  // Not deleted through this interface: the window owns its paint manager.
  ~MControlHost() = default;
};

}  // namespace Zelvo
