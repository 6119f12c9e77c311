/*
 * Paints a tinted rectangle into the control's cache over the underlay copied from the target DC.
 * When either transparency is nonzero, it fills a scratch bitmap with the tint and hands it to an
 * MRender transition along rows or columns. Otherwise it fills the cache solid, with an optional
 * one-pixel frame. The setters store their values and ask the owner to repaint only while the
 * control is visible.
 */
#include "toolkit/core/carea.h"

#include "toolkit/core/mrender.h"

namespace Zelvo {

CArea::CArea(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : MControl(owner, id, rect, visible, enabled, TRUE) {}

void CArea::SetTransparent(int start, int end, COLORREF tint) {
  startTransparency_ = start;
  endTransparency_ = end;
  tint_ = tint;
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void CArea::SetFrame(BOOL frame, Gdiplus::Color colour, int) {
  frame_ = frame;
  frameColour_ = colour.GetValue();
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void CArea::Render(HDC& dc, HDC cache, int width, int height) {
  CopyUnderlay(dc, 0);
  const Gdiplus::Color fill(254, GetRValue(tint_), GetGValue(tint_), GetBValue(tint_));
  const CRect whole(0, 0, width, height);

  // Both transparencies zero selects the solid path below; any nonzero end selects the ramp, which
  // returns without touching the frame.
  if (startTransparency_ != 0 || endTransparency_ != 0) {
    HDC tinted = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ previous = ::SelectObject(tinted, bitmap);
    {
      Gdiplus::Graphics graphics(tinted);
      Gdiplus::SolidBrush brush(fill);
      graphics.FillRectangle(&brush, 0, 0, width, height);
    }
    HDC source = tinted;
    // A direction other than 1 or 0 blends no tint at all.
    if (direction_ == 1) {
      MRender::DrawVerticalTransition(cache, source, whole, whole, startTransparency_, endTransparency_);
    } else if (direction_ == 0) {
      MRender::DrawHorizontalTransition(cache, source, whole, whole, startTransparency_, endTransparency_);
    }
    ::SelectObject(tinted, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(tinted);
    return;
  }
  Gdiplus::Graphics graphics(cache);
  Gdiplus::SolidBrush tint(fill);
  if (frame_) {
    Gdiplus::SolidBrush frame{Gdiplus::Color(frameColour_)};
    graphics.FillRectangle(&frame, 0, 0, width, height);
    // The frame colour covers the whole area and the tint covers the inside: a 10 × 4 area keeps
    // an 8 × 2 tint at (1,1).
    graphics.FillRectangle(&tint, 1, 1, width - 2, height - 2);
  } else {
    graphics.FillRectangle(&tint, 0, 0, width, height);
  }
}

void CArea::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, 1, 0, [&](HDC cache, int width, int height) { Render(dc, cache, width, height); });
}

}  // namespace Zelvo
