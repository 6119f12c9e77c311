// MScroll and its two direction classes: the scroll bars every container owns. A bar keeps an
// integer range, a position and a page, draws a track and a draggable thumb from a skin image
// and reports every thumb movement by the mouse to its owner as kNotifyScrolled.
#pragma once

#include "toolkit/core/mscroll_bar.h"

namespace Zelvo {

class MScroll : public MScrollBar {
 public:
  MScroll(MObject* owner, UINT id, CRect rect, BOOL visible);

  void DrawControl(HDC& dc, CRect paintRect) override;
  // A scroll bar has no children, so no notification reaches it.
  LONG OnMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override { return 0; }
  // Stores the rectangle and runs the range computation.
  void SetControlRect(CRect rect) override;
  // An inactive bar takes no mouse input, so it lets points through to what lies beneath.
  BOOL PtInRect(CPoint point) override;

  // --- virtual operations, in slot order ---
  // Moves the thumb by `delta` pixels along the bar; returns the distance actually moved.
  virtual int MoveRange(int delta) { return 0; }
  // Range computation; returns the position.
  virtual int SetRange() { return position_; }
  // Range computation with the position taken as a pixel offset into content `range` high.
  virtual int SetRangeEx() { return 0; }

  BOOL SetScrollMaxRange(int range) override;
  BOOL SetScrollSize(int page, int step) override;
  BOOL SetScrollInfo(int range, int position, int page, int step) override;
  BOOL SetScrollCurrentPos(int position) override;
  BOOL SetScrollCurrentPosEx(int position);
  // The position at the end of the range; the thumb follows at the next range computation.
  BOOL SetScrollFinalPos();
  // Moves by rows × row step, kept within 0 … range; TRUE when the position changed.
  BOOL ScrollRow(int rows) override;
  int GetScrollMaxRange() const override { return range_; }
  int GetScrollCurrentPos() const override { return position_; }
  BOOL IsChangeing() const { return changing_; }

  int GetRowStep() const override { return rowStep_; }
  int GetPage() const override { return page_; }
  BOOL IsAutoPage() const { return autoPage_; }
  BOOL IsActive() const override { return active_; }
  int GetThumbState() const { return thumbState_; }
  CRect GetThumbRect() const { return thumb_; }
  // The height of one slice of the skin image (the thumb's rows for a horizontal bar).
  int GetSliceHeight() const { return sliceHeight_; }

 protected:
  // The thumb length for a track of `track` pixels with the current page and range.
  int ThumbLength(int track) const;
  // Along the bar: the start and end of the bar and of the thumb, and a point's coordinate.
  int BarStart() const { return vertical_ ? rect_.top : rect_.left; }
  int BarEnd() const { return vertical_ ? rect_.bottom : rect_.right; }
  int ThumbStart() const { return vertical_ ? thumb_.top : thumb_.left; }
  int ThumbEnd() const { return vertical_ ? thumb_.bottom : thumb_.right; }
  int Along(CPoint point) const { return vertical_ ? point.y : point.x; }
  // The common range computation; `pixelOffset` takes the position as a pixel offset.
  int ComputeRange(bool pixelOffset);
  // Thumb movement shared by both directions.
  int MoveThumb(int delta);
  // Mouse handling shared by both directions.
  BOOL HandleMouseMove(CPoint point);
  BOOL HandleLButtonDown(CPoint point);
  BOOL HandleLButtonUp(CPoint point);
  // Marks the cached look stale and asks the owner to repaint the bar.
  void RepaintLook();
  // Draws one slice as a piece of three parts: `cap` pixels at each end unscaled, the middle
  // stretched along the bar.
  void DrawPiece(Gdiplus::Graphics& graphics, const CRect& dst, const CRect& src, bool vertical);
  virtual void DrawBar(Gdiplus::Graphics& graphics) {}
  // Takes a cached image: the slicing of the direction class applies whatever the count.
  BOOL AdoptBarImage(struct ImgResInfo* info, int count, bool fromResource);
  virtual void SliceImage(int imageWidth, int imageHeight, bool fromResource) {}

  int thumbState_ = 0;
  BOOL pointerInside_ = FALSE;
  BOOL active_ = FALSE;
  int endSize_ = 0;
  int range_ = 1000;
  int position_ = 0;
  int page_ = 0;
  int rowStep_ = 10;
  CRect thumb_;
  BOOL autoPage_ = FALSE;
  BOOL changing_ = FALSE;
  int dragAnchor_ = -1;
  int sliceHeight_ = 0;
  bool vertical_ = true;  // set by the direction class
};

class CScrollVertical : public MScroll {
 public:
  CScrollVertical(MObject* owner, UINT id, CRect rect, BOOL visible);

  BOOL SetImage(UINT resourceId, CString resourceType, int count) override;
  BOOL SetImage(const wchar_t* fileName, int count) override;
  void InitControl(MControlHost* manager) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override { return HandleMouseMove(point); }
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override { return HandleLButtonDown(point); }
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override { return HandleLButtonUp(point); }
  int MoveRange(int delta) override { return MoveThumb(delta); }
  int SetRange() override { return ComputeRange(false); }
  int SetRangeEx() override { return ComputeRange(true); }

 protected:
  void DrawBar(Gdiplus::Graphics& graphics) override;
  void SliceImage(int imageWidth, int imageHeight, bool fromResource) override;
};

class CScrollHorizontal : public MScroll {
 public:
  CScrollHorizontal(MObject* owner, UINT id, CRect rect, BOOL visible);

  BOOL SetImage(UINT resourceId, CString resourceType, int count) override;
  BOOL SetImage(const wchar_t* fileName, int count) override;
  void InitControl(MControlHost* manager) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override { return HandleMouseMove(point); }
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override { return HandleLButtonDown(point); }
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override { return HandleLButtonUp(point); }
  int MoveRange(int delta) override { return MoveThumb(delta); }
  int SetRange() override { return ComputeRange(false); }

 protected:
  void DrawBar(Gdiplus::Graphics& graphics) override;
  void SliceImage(int imageWidth, int imageHeight, bool fromResource) override;
};

}  // namespace Zelvo
