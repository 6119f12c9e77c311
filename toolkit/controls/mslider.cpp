/*
 * Implements the two sliders over a shared base that maps between an integer value and a thumb
 * offset on the track. A pointer position becomes a value through MoveThumbPos, which stores it,
 * re-places the thumb, repaints and sends kNotifyScrolled. SetProgress sets the value without any
 * notification, and the wheel sends kNotifyClicked instead. thumbState_ is shared by the mouse
 * handlers and drawing: 2 while a press drags the thumb, 1 while the pointer rests on MSlider's
 * thumb, and 0 otherwise.
 */
#include "toolkit/controls/mslider.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "toolkit/controls/control_text.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/scaled_arithmetic.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {

// `value` kept within low … high; low wins when the bounds are crossed.
int Within(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

MSliderBase::MSliderBase(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled, int thumbWidth,
                         int thumbHeight)
    : MControlFont(owner, id, rect, nullptr, visible, enabled, TRUE),
      thumbWidth_(thumbWidth),
      thumbHeight_(thumbHeight) {
  // 1 and 4 are the codes that MText's drawing turns into centred alignment across and down.
  hAlign_ = 1;
  vAlign_ = 4;
}

void MSliderBase::Repaint() {
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void MSliderBase::Notify(UINT code, UINT wParam) {
  if (owner_ != nullptr) owner_->OnBaseMessage(id_, code, wParam, 0);
}

int MSliderBase::ThumbOffset(int value) const {
  // A minimum equal to the maximum leaves no range: the thumb stays at the track's start.
  const int offset = MulDiv64(TrackLength(), value - minimum_, maximum_ - minimum_);
  // Worked: a 200-pixel track with bounds 0 … 100 and value 50 gives 200 × 50 / 100 = 100. Values
  // outside the bounds are pinned to either end of the track.
  return Within(offset, 0, TrackLength());
}

void MSliderBase::PlaceThumb(int offset) {
  // Built at the origin and then shifted by the control's corner, so thumb_ shares rect_'s
  // coordinates and can be hit-tested against pointer points.
  thumb_ = CRect(offset, 0, offset + thumbWidth_, thumbHeight_);
  thumb_.OffsetRect(rect_.left, rect_.top);
}

void MSliderBase::SetControlRect(CRect rect) {
  rect_ = rect;
  PlaceThumb(ThumbOffset(value_));
}

int MSliderBase::SetProgress(int value) {
  // Only the maximum bounds the value here, and a negative value is ignored entirely.
  value = std::min(value, maximum_);
  if (value >= 0 && value != value_) {
    value_ = value;
    SetControlRect(rect_);
    Repaint();
  }
  return value_;
}

int MSliderBase::MoveThumbPos(CPoint point) {
  const int track = TrackLength();
  // A track of no length has only the minimum to offer.
  const int picked = track > 0 ? MulDiv64(point.x - rect_.left, maximum_ - minimum_ + 1, track) + minimum_ : minimum_;
  const int v = Within(picked, minimum_, maximum_);
  // An unchanged value sends nothing, so a drag reports kNotifyScrolled only when the value
  // changes.
  if (v == value_) return v;
  value_ = v;
  PlaceThumb(ThumbOffset(v));
  Repaint();
  Notify(kNotifyScrolled, static_cast<UINT>(v));
  return v;
}

BOOL MSliderBase::OnControlScroll(int, UINT direction, CPoint) {
  // Direction 1 lowers the value by one and any other direction raises it. The result is held
  // within the bounds before it is compared.
  int next = direction == 1 ? value_ - 1 : value_ + 1;
  next = next < minimum_ ? minimum_ : std::min(next, maximum_);
  if (next != value_) {
    SetProgress(next);
    Notify(kNotifyClicked, 0);
  }
  return 1;
}

// ---------------------------------------------------------------- MSlider

MSlider::MSlider(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : MSliderBase(owner, id, rect, visible, enabled, 16, 16) {
  SetControlRect(rect);
}

BOOL MSlider::SetImage(const wchar_t* fileName, int count) {
  if (manager_ == nullptr || fileName == nullptr) return FALSE;
  const ImgResInfo* info = manager_->AddImgResInfo(fileName, 1);
  if (info == nullptr || info->image == nullptr) return FALSE;
  image_ = info->image;
  imageCount_ = count;
  frameWidth_ = static_cast<int>(image_->GetWidth());
  imageHeight_ = static_cast<int>(image_->GetHeight()) / 2;
  Repaint();
  return TRUE;
}

BOOL MSlider::SetThumbImage(const wchar_t* fileName) {
  if (manager_ == nullptr || fileName == nullptr) return FALSE;
  const ImgResInfo* info = manager_->AddImgResInfo(fileName, 4);
  if (info == nullptr || info->image == nullptr) return FALSE;
  thumbImage_ = info->image;
  thumbImageWidth_ = static_cast<int>(thumbImage_->GetWidth());
  thumbImageHeight_ = static_cast<int>(thumbImage_->GetHeight());
  if (thumbWidth_ == 0) thumbWidth_ = thumbImageWidth_;
  if (thumbHeight_ == 0) thumbHeight_ = thumbImageHeight_;
  return TRUE;
}

BOOL MSlider::OnControlMouseMove(UINT, CPoint point) {
  if (!enabled_) return 0;
  if (thumbState_ == 2) {
    MoveThumbPos(point);
    return 1;
  }
  const int before = thumbState_;
  // While pressedInside_ is set, the hover state is left as it was. Otherwise it is 1 only when
  // the pointer is on the thumb inside the control.
  if (!pressedInside_) thumbState_ = (rect_.PtInRect(point) && thumb_.PtInRect(point)) ? 1 : 0;
  // A stale cache forces a repaint even when the state is unchanged. The method returns 1 only
  // when a repaint was requested.
  if (thumbState_ == before && cacheValid_) return 0;
  Repaint();
  return 1;
}

BOOL MSlider::OnControlLButtonDown(UINT, CPoint point) {
  if (!enabled_) return 0;
  const int before = thumbState_;
  // A press on the thumb starts a drag at once. A press elsewhere first moves the value to the
  // point, and the drag starts only if the re-placed thumb now lies under that point.
  if (thumb_.PtInRect(point)) {
    thumbState_ = 2;
    MoveThumbPos(point);
  } else {
    MoveThumbPos(point);  // the thumb jumps to the point
    if (thumb_.PtInRect(point)) thumbState_ = 2;
  }
  if (thumbState_ == before) return 0;
  Repaint();
  return 1;
}

BOOL MSlider::OnControlLButtonUp(UINT, CPoint point) {
  if (!enabled_) return 0;
  const int before = thumbState_;
  thumbState_ = thumb_.PtInRect(point) ? 1 : 0;
  // kNotifyClicked is sent on every release while the control is enabled, whether or not a drag
  // took place.
  Notify(kNotifyClicked, 0);
  if (thumbState_ == before) return 0;
  Repaint();
  return 1;
}

void MSlider::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, 1, 0, [&](HDC cache, int w, int h) {
    CopyUnderlay(dc, 0);
    Gdiplus::Graphics graphics(cache);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush track{Gdiplus::Color(0xFF888888)};
    graphics.FillRectangle(&track, 0, h / 2 - 2, w, 4);
    // With no range, the track is drawn bare, with no fill and no thumb.
    if (minimum_ < maximum_) {
      const int l = ThumbOffset(value_);
      Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
      graphics.FillRectangle(&white, 0, h / 2 - 2, l, 4);
      graphics.FillEllipse(&white, l, h / 2 - 8, thumbWidth_, thumbWidth_);
    }
  });
}

// ---------------------------------------------------------------- MSlider2

MSlider2::MSlider2(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : MSliderBase(owner, id, rect, visible, enabled, 2, 8) {
  SetControlRect(rect);
}

BOOL MSlider2::OnControlMouseMove(UINT, CPoint point) {
  // MSlider2 keeps no hover state, so moves outside a drag only refresh a stale cache.
  if (enabled_ && thumbState_ == 2) {
    MoveThumbPos(point);
    return 1;
  }
  if (cacheValid_) return 0;
  Repaint();
  return 1;
}

BOOL MSlider2::OnControlLButtonDown(UINT, CPoint point) {
  if (!enabled_) return 0;
  const int before = thumbState_;
  thumbState_ = 2;  // the drag starts wherever the press is
  MoveThumbPos(point);
  if (thumbState_ == before) return 0;
  Repaint();
  return 1;
}

BOOL MSlider2::OnControlLButtonUp(UINT, CPoint point) {
  if (!enabled_) return 0;
  const int before = thumbState_;
  thumbState_ = thumb_.PtInRect(point) ? 1 : 0;
  Notify(kNotifyClicked, 0);
  if (thumbState_ == before) return 0;
  Repaint();
  return 1;
}

CString MSlider2::PercentText() const {
  // An empty range has no share to show.
  const int percent = MulDiv64(value_, 100, maximum_ - minimum_);
  return CString((std::to_wstring(percent) + L"%").c_str());
}

void MSlider2::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, 1, 0, [&](HDC cache, int w, int h) {
    CopyUnderlay(dc, 0);
    Gdiplus::Graphics graphics(cache);
    Gdiplus::SolidBrush grey{Gdiplus::Color(0xFF6F6F6F)};
    // The grey base line stops short of the 60 pixels kept for the percentage at the right.
    graphics.FillRectangle(&grey, 0, h / 2 - 1, w - thumbWidth_ - 60, 1);
    if (minimum_ < maximum_) {
      const int room = w - 2 * thumbWidth_ - 60;
      int c = MulDiv64(room, value_ - minimum_, maximum_ - minimum_);
      // Widths below 1 collapse to nothing, and the fill is capped at the room so it never runs
      // under the text.
      if (c < 1) c = 0;
      c = std::min(c, room);
      Gdiplus::SolidBrush selected{Manager::GetSelectColor()};
      graphics.FillRectangle(&selected, 0, h / 2 - 1, c, 1);
      graphics.FillRectangle(&grey, c, h / 2 - 8, 2, 16);
    }
    if (showText_) {
      graphics.SetTextRenderingHint(renderingHint_);
      // The percentage is centred in the last 55 pixels of the control.
      DrawControlText(*this, graphics, PercentText(), LayoutOf(CRect(w - 55, 0, w, h)), Gdiplus::Color(0xFF6F6F6F),
                      CentredLineFormat(), false);
    }
  });
}

}  // namespace Zelvo
