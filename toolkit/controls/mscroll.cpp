#include "toolkit/controls/mscroll.h"

#include <algorithm>
#include <cstdint>

#include "toolkit/core/scaled_arithmetic.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {

// Pixels at each end of a slice drawn unscaled; the middle is stretched.
constexpr int kCap = 6;
// The horizontal bar's track: a thin dark line at half its height.
constexpr Gdiplus::ARGB kHorizontalTrack = 0xC8141414;

}  // namespace

MScroll::MScroll(MObject* owner, UINT id, CRect rect, BOOL visible) : MScrollBar(owner, id, rect, visible) {}

void MScroll::DrawControl(HDC& dc, CRect) {
  // An inactive bar (its content fits) draws nothing: no copies through its cache either.
  if (!active_) return;
  DrawCached(dc, 1, 0, [&](HDC cache, int, int) {
    CopyUnderlay(dc, 0);
    Gdiplus::Graphics graphics(cache);
    DrawBar(graphics);
  });
}

void MScroll::SetControlRect(CRect rect) {
  rect_ = rect;
  SetRange();
}

BOOL MScroll::PtInRect(CPoint point) { return active_ ? MControl::PtInRect(point) : FALSE; }

BOOL MScroll::SetScrollMaxRange(int range) {
  if (autoPage_) page_ = 0;
  range_ = range;
  SetRange();
  return TRUE;
}

BOOL MScroll::SetScrollSize(int page, int step) {
  page_ = page;
  if (page != 0) autoPage_ = FALSE;
  if (step != 0) rowStep_ = step;
  SetRange();
  return TRUE;
}

BOOL MScroll::SetScrollInfo(int range, int position, int page, int step) {
  range_ = range;
  position_ = position;
  if (page != 0) {
    page_ = page;
    autoPage_ = FALSE;
  }
  if (step != 0) rowStep_ = step;
  SetRange();
  return TRUE;
}

BOOL MScroll::SetScrollCurrentPos(int position) {
  position_ = position;
  SetRange();
  return TRUE;
}

BOOL MScroll::SetScrollCurrentPosEx(int position) {
  position_ = position;
  SetRangeEx();
  return TRUE;
}

BOOL MScroll::SetScrollFinalPos() {
  // (h − L) × range / (h − L) is the range whenever it is defined; when the thumb fills the
  // bar the quotient would be 0 / 0, and the end of the range is still the sane answer.
  position_ = range_;
  return TRUE;
}

BOOL MScroll::ScrollRow(int rows) {
  const std::int64_t wanted = static_cast<std::int64_t>(rows) * rowStep_ + position_;
  // A range of 0 or below leaves no room: the position stays at 0.
  const int next = wanted < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(wanted, std::max(range_, 0)));
  const int before = position_;
  position_ = next;
  SetRange();
  return position_ != before ? TRUE : FALSE;
}

int MScroll::ThumbLength(int track) const {
  if (range_ <= 0) return std::max(track, 0);
  const double x = static_cast<double>(page_) / range_ * track;
  // Pages far beyond the range would overflow an int; such a thumb is longer than any track.
  int length = x <= 0 ? 0 : x >= 1e9 ? 1000000000 : static_cast<int>(x);
  if (length < 100) length = std::min(100, track - 50);
  // Tracks shorter than 50 pixels would give a negative length, and a page beyond the range a
  // thumb longer than the bar, whose end correction would move the owner's position.
  return std::clamp(length, 0, std::max(track, 0));
}

int MScroll::ComputeRange(bool pixelOffset) {
  const int top = BarStart();
  const int bottom = BarEnd();
  const int track = bottom - top - 2 * endSize_;
  if (page_ == 0) {
    page_ = track;
    if (static_cast<std::int64_t>(page_) * 10 < range_) page_ = range_ / 10;
    autoPage_ = TRUE;
  }
  const int length = ThumbLength(track);
  // A range of 0 or below has nothing to scroll: the thumb covers the track and the bar is
  // inactive, so it neither draws nor takes the mouse.
  double start = top;
  if (range_ > 0) {
    const double span = pixelOffset ? static_cast<double>(top) + range_ - bottom : range_;
    if (span > 0) start = static_cast<double>(position_) / span * (track - length) + top;
  }
  start = std::min<double>(bottom, std::max<double>(top, start));
  const int s = static_cast<int>(start);
  if (vertical_) {
    thumb_ = CRect(rect_.left, s, rect_.right, s + length);
    if (thumb_.bottom > bottom) {
      thumb_.OffsetRect(0, bottom - thumb_.bottom);
      position_ = MulDiv64(thumb_.top - top, range_, track - length);
    }
  } else {
    thumb_ = CRect(s, rect_.top, s + length, rect_.bottom);
  }
  active_ = (range_ > 0 && page_ < range_) ? TRUE : FALSE;
  return position_;
}

int MScroll::MoveThumb(int delta) {
  if (delta == 0) return 0;
  if (delta < 0) delta = std::max(delta, BarStart() - ThumbStart());
  if (delta > 0) delta = std::min(delta, BarEnd() - ThumbEnd());
  if (delta == 0) return 0;
  if (vertical_) {
    thumb_.OffsetRect(0, delta);
  } else {
    thumb_.OffsetRect(delta, 0);
  }
  const int track = BarEnd() - BarStart();
  const int length = ThumbEnd() - ThumbStart();
  // A thumb that fills the track has nowhere to go; its position is the start.
  position_ = track > length ? MulDiv64(ThumbStart() - BarStart(), range_, track - length) : 0;
  changing_ = TRUE;
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
  if (owner_ != nullptr) owner_->OnBaseMessage(id_, kNotifyScrolled, static_cast<UINT>(position_), 0);
  changing_ = FALSE;
  return delta;
}

void MScroll::RepaintLook() {
  SetUpdate(FALSE, 0);
  if (owner_ != nullptr) owner_->OnControlUpdate(rect_, FALSE, this);
}

BOOL MScroll::HandleMouseMove(CPoint point) {
  if (!active_) return 0;
  const int stateBefore = thumbState_;
  const BOOL insideBefore = pointerInside_;
  if (enabled_) {
    if (thumbState_ == 2) {
      dragAnchor_ += MoveRange(Along(point) - dragAnchor_);
      return 1;
    }
    if (!pressedInside_) {
      pointerInside_ = rect_.PtInRect(point) ? TRUE : FALSE;
      thumbState_ = (pointerInside_ && thumb_.PtInRect(point)) ? 1 : 0;
    }
  }
  if (thumbState_ == stateBefore && pointerInside_ == insideBefore && cacheValid_) return 0;
  RepaintLook();
  return 1;
}

BOOL MScroll::HandleLButtonDown(CPoint point) {
  if (!active_ || !enabled_) return 0;
  if (!thumb_.PtInRect(point)) {
    // One page of pixels towards the point.
    const int pagePixels = MulDiv64(BarEnd() - BarStart(), page_, range_);
    return MoveRange(Along(point) < ThumbStart() ? -pagePixels : pagePixels) != 0 ? 1 : 0;
  }
  const int stateBefore = thumbState_;
  thumbState_ = 2;
  dragAnchor_ = Along(point);
  if (thumbState_ == stateBefore) return 0;
  RepaintLook();
  return 1;
}

BOOL MScroll::HandleLButtonUp(CPoint point) {
  if (!active_ || !enabled_) return 0;
  const int stateBefore = thumbState_;
  dragAnchor_ = -1;
  thumbState_ = thumb_.PtInRect(point) ? 1 : 0;
  if (thumbState_ == stateBefore) return 0;
  RepaintLook();
  return 1;
}

void MScroll::DrawPiece(Gdiplus::Graphics& graphics, const CRect& dst, const CRect& src, bool vertical) {
  if (image_ == nullptr || dst.IsRectEmpty() || src.IsRectEmpty()) return;
  const int length = vertical ? dst.Height() : dst.Width();
  const int srcLength = vertical ? src.Height() : src.Width();
  // Ends as long as the slice allows and no longer than half the piece.
  const int cap = std::min({kCap, srcLength / 2, length / 2});
  const int middle = length - 2 * cap;
  const int srcMiddle = srcLength - 2 * cap;
  auto draw = [&](int offset, int size, int srcOffset, int srcSize) {
    if (size <= 0 || srcSize <= 0) return;
    if (vertical) {
      graphics.DrawImage(image_, Gdiplus::Rect(dst.left, dst.top + offset, dst.Width(), size), src.left,
                         src.top + srcOffset, src.Width(), srcSize, Gdiplus::UnitPixel);
    } else {
      graphics.DrawImage(image_, Gdiplus::Rect(dst.left + offset, dst.top, size, dst.Height()), src.left + srcOffset,
                         src.top, srcSize, src.Height(), Gdiplus::UnitPixel);
    }
  };
  draw(0, cap, 0, cap);
  draw(cap, middle, cap, srcMiddle);
  draw(length - cap, cap, srcLength - cap, cap);
}

BOOL MScroll::AdoptBarImage(ImgResInfo* info, int count, bool fromResource) {
  if (info == nullptr || info->image == nullptr) return FALSE;
  imageCount_ = count;
  image_ = info->image;
  SliceImage(static_cast<int>(info->image->GetWidth()), static_cast<int>(info->image->GetHeight()), fromResource);
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
  return TRUE;
}

// ---------------------------------------------------------------- vertical

CScrollVertical::CScrollVertical(MObject* owner, UINT id, CRect rect, BOOL visible)
    : MScroll(owner, id, rect, visible) {
  vertical_ = true;
  SetRange();
}

void CScrollVertical::SliceImage(int imageWidth, int imageHeight, bool) {
  // Three slices side by side: track, thumb under the pointer, thumb otherwise.
  frameWidth_ = imageWidth / 3;
  imageHeight_ = imageHeight;
  sliceHeight_ = imageHeight;
}

BOOL CScrollVertical::SetImage(UINT resourceId, CString resourceType, int count) {
  if (manager_ == nullptr) return FALSE;
  return AdoptBarImage(manager_->AddImgResInfo(resourceId, resourceType, count, FALSE), count, true);
}

BOOL CScrollVertical::SetImage(const wchar_t* fileName, int count) {
  if (manager_ == nullptr || fileName == nullptr) return FALSE;
  return AdoptBarImage(manager_->AddImgResInfo(fileName, count), count, false);
}

void CScrollVertical::InitControl(MControlHost* manager) {
  if (manager == nullptr) return;
  if (manager->GetScrollVID() != 0) {
    SetImage(manager->GetScrollVID(), L"PNG", 4);
  } else {
    SetImage(L"img_scroll_v.png", 1);
  }
}

void CScrollVertical::DrawBar(Gdiplus::Graphics& graphics) {
  const int x = thumb_.left - rect_.left;
  const int w = thumb_.Width();
  DrawPiece(graphics, CRect(x, 0, x + w, rect_.Height()), CRect(0, 0, frameWidth_, sliceHeight_), true);
  const int slice = thumbState_ == 1 ? 1 : 2;
  const int y = thumb_.top - rect_.top;
  DrawPiece(graphics, CRect(x, y, x + w, y + thumb_.Height()),
            CRect(slice * frameWidth_, 0, (slice + 1) * frameWidth_, sliceHeight_), true);
}

// ---------------------------------------------------------------- horizontal

CScrollHorizontal::CScrollHorizontal(MObject* owner, UINT id, CRect rect, BOOL visible)
    : MScroll(owner, id, rect, visible) {
  vertical_ = false;
  SetRange();
}

void CScrollHorizontal::SliceImage(int imageWidth, int imageHeight, bool fromResource) {
  // Four rows stacked: not drawn, thumb normal, thumb under the pointer, thumb dragged.
  frameWidth_ = fromResource ? imageWidth : imageWidth / 3;
  imageHeight_ = imageHeight / 4;
  sliceHeight_ = imageHeight / 4;
}

BOOL CScrollHorizontal::SetImage(UINT resourceId, CString resourceType, int count) {
  if (manager_ == nullptr) return FALSE;
  return AdoptBarImage(manager_->AddImgResInfo(resourceId, resourceType, count, FALSE), count, true);
}

BOOL CScrollHorizontal::SetImage(const wchar_t* fileName, int count) {
  if (manager_ == nullptr || fileName == nullptr) return FALSE;
  return AdoptBarImage(manager_->AddImgResInfo(fileName, count), count, false);
}

void CScrollHorizontal::InitControl(MControlHost* manager) {
  if (manager == nullptr) return;
  if (manager->GetScrollHID() != 0) {
    SetImage(manager->GetScrollHID(), L"PNG", 4);
  } else {
    SetImage(L"img_scroll_h.png", 1);
  }
}

void CScrollHorizontal::DrawBar(Gdiplus::Graphics& graphics) {
  const int w = rect_.Width();
  const int h = rect_.Height();
  Gdiplus::SolidBrush track{Gdiplus::Color(kHorizontalTrack)};
  graphics.FillRectangle(&track, 0, h / 2, w, 1);
  const int row = thumbState_ == 0 ? 1 : thumbState_ == 1 ? 2 : 3;
  const int x = thumb_.left - rect_.left;
  DrawPiece(graphics, CRect(x, 0, x + thumb_.Width(), h),
            CRect(0, row * sliceHeight_, frameWidth_, (row + 1) * sliceHeight_), false);
}

}  // namespace Zelvo
