// The two sliders: a thumb dragged along a horizontal track picks an integer between a minimum
// and a maximum, also by a click or the wheel. MSlider draws a flat track with a white fill
// and a round white thumb; MSlider2 a thin line in the selection colour with a small bar as
// thumb and the value as a percentage at its right end. Both report kNotifyScrolled while the
// value changes under the mouse and kNotifyClicked when the button is released or the wheel
// turns.
#pragma once

#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

// What the two sliders share: the value, its bounds, the thumb and the wheel.
class MSliderBase : public MControlFont {
 public:
  MSliderBase(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled, int thumbWidth, int thumbHeight);

  // Cut to the maximum; a negative value changes nothing. No notification.
  int SetProgress(int value);
  int GetProgress() const { return value_; }
  void SetMinProgress(int minimum) { minimum_ = minimum; }
  int GetMinProgress() const { return minimum_; }
  void SetMaxProgress(int maximum) { maximum_ = maximum; }
  int GetMaxProgress() const { return maximum_; }
  void SetShowText(BOOL show) { showText_ = show; }
  void SetScale(int scale) { scale_ = scale; }
  int GetThumbState() const { return thumbState_; }
  CRect GetThumbRect() const { return thumb_; }

  // Sets the value from a pointer position; notifies kNotifyScrolled when it changed.
  int MoveThumbPos(CPoint point);
  // Stores the rectangle and places the thumb for the value.
  void SetControlRect(CRect rect) override;
  // The wheel: one step down (towards the user) or up, within the bounds; kNotifyClicked on a change.
  BOOL OnControlScroll(int type, UINT direction, CPoint point) override;

  // The length of the track the thumb moves along.
  virtual int TrackLength() const = 0;

 protected:
  // Offset of the thumb along the track for `value`, within 0 … the track length.
  int ThumbOffset(int value) const;
  void PlaceThumb(int offset);
  void Repaint();
  void Notify(UINT code, UINT wParam);

  int thumbState_ = 0;
  int value_ = 0;
  int minimum_ = 0;
  int maximum_ = 100;
  int thumbWidth_;
  int thumbHeight_;
  int scale_ = 1;
  CRect thumb_;
  BOOL showText_ = TRUE;
};

class MSlider : public MSliderBase {
 public:
  MSlider(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled);

  // The image is kept with the given count (one slice wide, half the picture high); not drawn.
  BOOL SetImage(const wchar_t* fileName, int count) override;
  using MControlFont::SetImage;
  // Kept, not drawn; gives the thumb its size when it has none.
  BOOL SetThumbImage(const wchar_t* fileName);

  int TrackLength() const override { return rect_.Width() - thumbWidth_; }
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  void DrawControl(HDC& dc, CRect paintRect) override;

 private:
  Gdiplus::Image* thumbImage_ = nullptr;  // owned by the window's image cache
  int thumbImageWidth_ = 0;
  int thumbImageHeight_ = 0;
};

class MSlider2 : public MSliderBase {
 public:
  MSlider2(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled);

  // The 60 pixels at the right end hold the percentage.
  int TrackLength() const override { return rect_.Width() - thumbWidth_ - 60; }
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  void DrawControl(HDC& dc, CRect paintRect) override;

  // The percentage shown at the right end: value × 100 / (maximum − minimum).
  CString PercentText() const;
};

}  // namespace Zelvo
