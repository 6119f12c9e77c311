// MSkinnedWindow: the base of the windows that own and draw skinned controls through an embedded
// paint manager: MDialog, and MPopupWnd with the menus. A native window (MWindow) that is also
// the owner of its controls (MObject). It decodes window messages into its virtual handlers, each
// of which does nothing by default, hands every message on to its paint manager and then to the
// old window procedure, passes its controls' notifications to OnMessage, and makes controls by
// class name.
#pragma once

#include "toolkit/core/mobject.h"
#include "toolkit/window/mwindow.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

class MControl;

class MSkinnedWindow : public MWindow, public MObject {
 public:
  ~MSkinnedWindow() override;
  MSkinnedWindow(const MSkinnedWindow&) = delete;
  MSkinnedWindow& operator=(const MSkinnedWindow&) = delete;

  // --- MWindow side ---
  // The handler of the message first (WM_ERASEBKGND and the close request end there), then the
  // paint manager, then the old window procedure.
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Releases the paint manager's data when the window it paints goes, then PostNcDestroy.
  void OnDestroyMessage(HWND hwnd) override;
  // Where a derived window makes its controls (once the window exists) and lays them out.
  virtual void InitUI(CRect client);
  virtual void UISize(CRect client);
  // Every notification of the window's controls (ControlNotification codes).
  virtual LRESULT OnMessage(UINT controlId, UINT code, WPARAM wParam, LPARAM lParam);
  // The close request: posts WM_CLOSE with the same values; answers 1.
  virtual LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam);
  // Gives the window the skinned style (ApplySkinnedStyle).
  virtual BOOL OnCreate(CREATESTRUCTW* create);
  virtual BOOL OnSize(UINT type, int cx, int cy);
  virtual BOOL OnMouseMove(UINT keys, CPoint point);
  virtual BOOL OnMouseLeave(UINT keys, LONG lParam);
  virtual BOOL OnMouseHover(UINT keys, LONG lParam);
  virtual BOOL OnMouseWheel(UINT keys, short delta, CPoint point);
  virtual BOOL OnLButtonDown(UINT keys, CPoint point);
  virtual BOOL OnLButtonUp(UINT keys, CPoint point);
  virtual BOOL OnLButtonDblClk(UINT keys, CPoint point);
  virtual BOOL OnRButtonDown(UINT keys, CPoint point);
  virtual BOOL OnRButtonUp(UINT keys, CPoint point);
  virtual BOOL OnRButtonDblClk(UINT keys, CPoint point);
  virtual BOOL OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual BOOL OnNcHitTest(CPoint point);
  virtual BOOL OnGetMinMaxInfo(MINMAXINFO* info);
  virtual BOOL OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  virtual BOOL OnNcActivate(BOOL active);
  virtual BOOL OnWindowPosChanging(WINDOWPOS* pos);
  virtual BOOL OnWindowPosChanged(WINDOWPOS* pos);
  virtual BOOL OnPaint();
  virtual void OnTimer(UINT id);
  virtual BOOL OnNcPaint();
  virtual BOOL OnClose();
  virtual BOOL OnDestroy();
  virtual BOOL PostNcDestroy();

  // --- MObject side ---
  // Hands the notification to OnMessage (after the paint manager's routing walk, when one runs).
  LONG OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override;
  LONG OnControlUpdate(CRect rect, BOOL refresh, MControl* control) override;

  // --- controls, made by class name with this window as their owner ---
  MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1, int p2);
  MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1, int p2);
  MControl* GetControl(UINT id) { return paintManager_.GetControl(id); }

  // --- look ---
  void SetLayeredWindow(BOOL layered) { paintManager_.SetLayeredWindow(layered); }
  void SetBackMode(enumBackMode mode, int value) { paintManager_.SetBackMode(mode, value); }
  BOOL LoadBKImage(CString fileName) { return paintManager_.LoadBKImage(fileName); }
  BOOL LoadBKImage(UINT resourceId, CString resourceType) {
    return paintManager_.LoadBKImage(resourceId, resourceType);
  }
  void SetScrollResID(UINT vertical, UINT horizontal) { paintManager_.SetScrollResID(vertical, horizontal); }
  // Constant alpha when the window alpha is below 255, else the colour key keyed out.
  void SetupBackTranslucent() { ApplyTranslucency(windowAlpha_, colourKey_); }

  PaintManager& GetPaintManager() { return paintManager_; }

 protected:
  explicit MSkinnedWindow(COLORREF colourKey);

  PaintManager paintManager_;
  COLORREF colourKey_;
  int windowAlpha_ = 255;
};

}  // namespace Zelvo
