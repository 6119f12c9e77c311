// MDialog: the window every application window is built on. A native window (MWindow) that is
// also the owner of its controls (MObject); it decodes window messages into virtual calls, hands
// every message to its paint manager, and closes through DoOK / DoCancel / ... so that ShowModal
// returns the result code.
#pragma once

#include "platform/base/messages.h"
#include "toolkit/core/mobject.h"
#include "toolkit/window/mwindow.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

class MControl;

class MDialog : public MWindow, public MObject {
 public:
  MDialog();
  ~MDialog() override;
  MDialog(const MDialog&) = delete;
  MDialog& operator=(const MDialog&) = delete;

  // --- MWindow side ---
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnDestroyMessage(HWND hwnd) override;
  // Balloon anchor under a control, in screen coordinates: type 1 centre, 2 right edge, else left.
  virtual POINT GetAirBladderPoint(MControl* control, UINT type);
  virtual void OnMinimize();
  virtual void OnMaximize();
  virtual void InitUI(CRect client);
  virtual void UISize(CRect client);
  // Every control notification of the dialog's controls.
  virtual LRESULT OnMessage(UINT controlId, UINT event, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnUserCloseWindow(WPARAM code, LPARAM lParam);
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
  const wchar_t* GetClassNameW() const override { return L"MDialog"; }
  LONG OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override;
  LONG OnControlUpdate(CRect rect, BOOL refresh, MControl* control) override;

  // --- controls ---
  MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* text, int p1, int p2);
  MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* text, int p1, int p2);
  MControl* GetControl(UINT id);
  std::vector<MControl*>* GetControls();
  void SetFocusControl(MControl* control);

  // --- closing: post the close request with 1, 2, 2, 6, 7 ---
  void DoOK();
  void DoCancel();
  void DoClose();
  void DoYes();
  void DoNo();

  // --- look ---
  void SetLayeredWindow(BOOL layered) { paintManager_.SetLayeredWindow(layered); }
  void SetBackMode(enumBackMode mode, int value) { paintManager_.SetBackMode(mode, value); }
  BOOL LoadBKImage(CString fileName) { return paintManager_.LoadBKImage(fileName); }
  BOOL LoadBKImage(UINT resourceId, CString resourceType) { return paintManager_.LoadBKImage(resourceId, resourceType); }
  void SetScrollResID(UINT vertical, UINT horizontal) { paintManager_.SetScrollResID(vertical, horizontal); }
  void EnableWndDrag(BOOL enable) { paintManager_.EnableWndDrag(enable); }
  void SetupBackTranslucent();
  void SetMTimer(UINT periodMs) { paintManager_.SetMTimer(periodMs); }
  void KillMTimer(UINT id) { paintManager_.KillMTimer(id); }
  void SetMessage(CString text, CRect rect, MsgLevel level);
  void SetProgress(int percent, CString text, CRect rect) { paintManager_.SetProgress(percent, text, rect); }
  void SetTooltip(CString text, CRect rect) { paintManager_.SetTooltip(text, rect); }
  void ClearTooltip() { paintManager_.ClearTooltip(); }
  void SetTooltipCtrlID(int id) { tooltipControlId_ = id; }
  int GetTooltipCtrlID() const { return tooltipControlId_; }
  BOOL SetAirBladderMsg(const wchar_t* text, POINT anchor, int type);
  // The window's shadow (MShadow): off until CreateShadow with show set.
  void CreateShadow(bool show, bool force) { paintManager_.CreateShadow(show, force); }
  BOOL SetSize(int size) { return paintManager_.SetSize(size); }
  BOOL SetSharpness(unsigned sharpness) { return paintManager_.SetSharpness(sharpness); }
  BOOL SetDarkness(unsigned darkness) { return paintManager_.SetDarkness(darkness); }
  BOOL SetPosition(int x, int y) { return paintManager_.SetPosition(x, y); }
  BOOL SetShadowColor(COLORREF colour) { return paintManager_.SetShadowColor(colour); }
  BOOL SetShadowImage(const wchar_t* fileName, CRect corner) { return paintManager_.SetShadowImage(fileName, corner); }
  BOOL SetShadowImage(UINT resourceId, CRect corner) { return paintManager_.SetShadowImage(resourceId, corner); }
  void SetShadowShow(bool show) { paintManager_.SetShadowShow(show); }

  PaintManager& GetPaintManager() { return paintManager_; }
  CRect GetClientRectCached() const { return clientRect_; }

 protected:
  PaintManager paintManager_;
  COLORREF colourKey_ = 0xFFFFFF;  // none
  int windowAlpha_ = 255;
  int messageOffset_ = 0;
  int tooltipControlId_ = 0;
  CRect clientRect_;
};

}  // namespace Zelvo
