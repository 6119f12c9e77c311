// MPopupWnd: the base of the toolkit's transient pop-up windows. Like a dialog it owns and draws
// its controls through an embedded paint manager and makes them by class name; unlike one it
// works for a parent object, ignores its own mouse virtuals, cannot be dragged, and closes itself
// as soon as it loses activation (also when the user presses outside every window of the
// program: the platform reports that as a loss of activation).
#pragma once

#include "platform/core/messages.h"
#include "toolkit/core/mobject.h"
#include "toolkit/window/mwindow.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

class MControl;

class MPopupWnd : public MWindow, public MObject {
 public:
  MPopupWnd();
  ~MPopupWnd() override;
  MPopupWnd(const MPopupWnd&) = delete;
  MPopupWnd& operator=(const MPopupWnd&) = delete;

  // --- MObject side ---
  LONG OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override;
  LONG OnControlUpdate(CRect rect, BOOL refresh, MControl* control) override;

  // --- MWindow side ---
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnDestroyMessage(HWND hwnd) override;
  virtual MObject* GetParent() { return parent_; }
  virtual void InitUI(CRect client);
  virtual void UISize(CRect client);
  virtual LRESULT OnMessage(UINT controlId, UINT code, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam);
  virtual void CloseWindow();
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
  // Posts WM_CLOSE when the window becomes inactive.
  virtual BOOL OnNcActivate(BOOL active);
  virtual BOOL OnWindowPosChanging(WINDOWPOS* pos);
  virtual BOOL OnWindowPosChanged(WINDOWPOS* pos);
  virtual BOOL OnPaint();
  virtual void OnTimer(UINT id);
  virtual BOOL OnNcPaint();
  virtual BOOL OnClose();
  virtual BOOL PostNcDestroy();
  virtual BOOL OnDestroy();

  // --- operations ---
  void SetParent(MObject* parent) { parent_ = parent; }
  // The parent's OnMessage with control id 0 and its answer; 0 without a parent.
  LRESULT SendMessageToParent(UINT code, WPARAM wParam, LPARAM lParam);
  MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1, int p2);
  MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1, int p2);
  MControl* GetControl(UINT id) { return paintManager_.GetControl(id); }
  BOOL LoadBKImage(CString fileName) { return paintManager_.LoadBKImage(fileName); }
  BOOL LoadBKImage(UINT resourceId, CString resourceType) {
    return paintManager_.LoadBKImage(resourceId, resourceType);
  }
  void SetBackMode(enumBackMode mode, int border) { paintManager_.SetBackMode(mode, border); }
  void SetScrollResID(UINT vertical, UINT horizontal) { paintManager_.SetScrollResID(vertical, horizontal); }
  void SetLayeredWindow(BOOL layered) { paintManager_.SetLayeredWindow(layered); }
  void SetupBackTranslucent();
  // The window region becomes a rounded rectangle of the window's size.
  void SetupRegion(int corner);
  void SetWindowAlpha(int alpha) { windowAlpha_ = alpha; }
  void SetColourKey(COLORREF key) { colourKey_ = key; }

  PaintManager& GetPaintManager() { return paintManager_; }

 protected:
  PaintManager paintManager_;
  COLORREF colourKey_ = 0xF1F1F1;
  int windowAlpha_ = 255;
  MObject* parent_ = nullptr;
};

}  // namespace Zelvo
