// MPanel: the container base. Holds child controls and areas made by its own factory, owns a
// vertical (id 1) and a horizontal (id 2) scroll bar, maps mouse points into scrolled content
// coordinates and bubbles its children's notifications to its own owner.
#pragma once

#include "toolkit/core/mcontrol_font.h"
#include "toolkit/core/mscroll_bar.h"

namespace Zelvo {

class MPanel : public MControlFont {
 public:
  MPanel(MObject* owner, UINT id, CRect rect, BOOL visible);

  LONG OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override;
  LONG OnControlUpdate(CRect rect, BOOL refresh, MControl* control) override;
  void InitControl(MControlHost* manager) override;
  void DrawControl(HDC& dc, CRect paintRect) override;
  // Draws the content children moved by the scroll offset and clipped to the container, then the
  // scroll bars over them.
  BOOL DrawSubControls(HDC& dc, CRect paintRect) override;
  void SetUpdate(BOOL cacheValid, COLORREF background) override { MControl::SetUpdate(cacheValid, background); }
  BOOL SetControlFocus(BOOL focus) override { return MControl::SetControlFocus(focus); }
  BOOL OnMousePointChange(CPoint& point) override;
  BOOL OnCheckMouseResponse(UINT flags, CPoint point) override { return TRUE; }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LONG OnMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override;
  // Stores the rectangle and lays the scroll bars along its right and bottom edges.
  void SetControlRect(CRect rect) override;
  void SetControlVisible(BOOL visible) override;
  void SetControlWndVisible(BOOL visible) override {}
  void SetControlEnabled(BOOL enabled) override;
  BOOL OnControlTimer() override { return 0; }
  BOOL OnControlMouseMove(UINT, CPoint) override { return 0; }
  BOOL OnControlLButtonDown(UINT, CPoint) override { return 0; }
  BOOL OnControlLButtonUp(UINT, CPoint) override { return 0; }
  BOOL OnControlLButtonDblClk(UINT, CPoint) override { return 0; }
  BOOL OnControlRButtonDown(UINT, CPoint) override { return 0; }
  BOOL OnControlRButtonUp(UINT, CPoint) override { return 0; }
  BOOL OnControlRButtonDblClk(UINT, CPoint) override { return 0; }
  // The arrow keys scroll overflowing content by a row, Page Up and Page Down by a page, Home
  // and End to its ends; other keys are left to the children.
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
  BOOL OnControlScroll(int type, UINT direction, CPoint point) override;

  // --- the container factory (mode 0 area, mode 1 control); null for an unknown class name ---
  virtual MControl* CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1,
                               int p2);
  virtual MControl* CreateControl(UINT mode, MObject* owner, const wchar_t* className, UINT id, CRect rect,
                                  const wchar_t* title, int p1, int p2);
  virtual MControl* CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1,
                                  int p2);
  virtual BOOL OnControlKeyUp(UINT, UINT, UINT) { return 0; }

  MControl* GetControl(UINT id) { return MControl::GetControl(id); }
  void SetVirtualHeight(int height);
  void SetVirtualWidth(int width);
  int GetVirtualHeight() const { return virtualHeight_; }
  int GetVirtualWidth() const { return virtualWidth_; }
  void SetEnableScroll(BOOL enable);
  BOOL GetEnableScroll() const { return scrollEnabled_; }
  // The bars, made by class name ("CScrollVertical", "CScrollHorizontal"); null once removed.
  MScrollBar* GetScrollVertical() const { return vertical_; }
  MScrollBar* GetScrollHorizontal() const { return horizontal_; }
  BOOL IsInitialised() const { return initialised_; }
  // Whether the content overflows the container with scrolling on.
  BOOL Scrolls() const {
    return scrollEnabled_ && (virtualHeight_ > rect_.Height() || virtualWidth_ > rect_.Width()) ? TRUE : FALSE;
  }
  // How far the content is scrolled (content coordinates = container coordinates + offset).
  CSize GetContentOffset() const;
  // Places the bars along the right and bottom edges and gives each a page that matches the
  // visible part of the content, so that only a bar whose direction overflows is active. Runs
  // on every change of the rectangle, the virtual size or the scroll switch; an owner that
  // changes a bar's range calls it again.
  void LayoutScrollBars();

 protected:
  void ForgetChild(MControl* child) override;
  MControl* ChildOnTop(CPoint received) override;
  // Areas are content too: drawn at the scroll offset and clipped like the content children.
  void DrawAreas(HDC& dc, CRect paintRect) override;
  // Runs `draw` with the DC's origin moved by the offset and clipped to the container, with the
  // paint rectangle in content coordinates; nothing when the paint misses the container.
  template <typename Fn>
  void DrawContent(HDC& dc, CRect paintRect, CSize offset, Fn draw);

  BOOL initialised_ = FALSE;
  int virtualHeight_ = 0;
  int virtualWidth_ = 0;
  MScrollBar* vertical_ = nullptr;  // child control kVerticalScrollBarId, owned by the control list
  MScrollBar* horizontal_ = nullptr;  // child control kHorizontalScrollBarId, owned by the control list
  int scrollThickness_ = 5;
  BOOL scrollEnabled_ = TRUE;
  CSize drawnOffset_;  // the content offset of the last drawing of the children
  CSize drawnAreaOffset_;  // and of the areas
};

}  // namespace Zelvo
