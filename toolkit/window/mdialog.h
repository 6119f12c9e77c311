// MDialog: the window every application window is built on. A skinned window (MSkinnedWindow:
// a native window that owns its controls) that hands every message to its paint manager, sends
// Tab and tooltips through it, and closes through DoOK / DoCancel / ... so that ShowModal returns
// the result code.
#pragma once

#include "platform/base/messages.h"
#include "toolkit/window/mskinned_window.h"

namespace Zelvo {

class MControl;

class MDialog : public MSkinnedWindow {
 public:
  MDialog();
  ~MDialog() override;

  // --- MWindow side (the default handlers are MSkinnedWindow's) ---
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  // Balloon anchor under a control, in screen coordinates: type 1 centre, 2 right edge, else left.
  virtual POINT GetAirBladderPoint(MControl* control, UINT type);
  virtual void OnMinimize();
  virtual void OnMaximize();
  BOOL OnSize(UINT type, int cx, int cy) override;

  // --- MObject side ---
  const wchar_t* GetClassNameW() const override { return L"MDialog"; }

  // --- controls (CreateControl, CreateArea and GetControl are MSkinnedWindow's) ---
  std::vector<MControl*>* GetControls();
  void SetFocusControl(MControl* control);

  // --- closing: post the close request with 1, 2, 2, 6, 7 ---
  void DoOK();
  void DoCancel();
  void DoClose();
  void DoYes();
  void DoNo();

  // --- look (the background, layering and translucency are MSkinnedWindow's) ---
  void EnableWndDrag(BOOL enable) { paintManager_.EnableWndDrag(enable); }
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

  CRect GetClientRectCached() const { return clientRect_; }

 protected:
  int messageOffset_ = 0;
  int tooltipControlId_ = 0;
  CRect clientRect_;
};

}  // namespace Zelvo
