/*
 * Draws image buttons by stretching the skin slice of the current strip. CImageButton adds a
 * centred icon and a hover balloon anchored by balloonMode_, while CImageButton2 draws the skin
 * only.
 */
#include "toolkit/controls/cimage_button.h"


namespace Zelvo {

CImageButton::CImageButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {}

void CImageButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  DrawSkinStretched(graphics, index, strip);
  if (iconImage_ == nullptr) return;
  // The icon is centred, then nudged 2 pixels right and 4 up; for a 40-wide strip at left 0 and a
  // 16-wide slice, x is 14.
  const int x = strip.left + (strip.Width() - iconSliceWidth_) / 2 + 2;
  const int y = (strip.Height() - iconHeight_) / 2 - 4;
  DrawIcon(graphics, 0, x, y);
}

void CImageButton::OnHoverChanged() {
  if (balloonMode_ == 0 || title_.IsEmpty()) return;
  if (LookOf() != kHover) {
    HideBalloon();
    return;
  }
  // Mode 1 anchors at the right edge, 2 at the left, and any other nonzero mode at x 0, always at
  // the button's vertical middle.
  const int x = balloonMode_ == 1 ? rect_.right : balloonMode_ == 2 ? rect_.left : 0;
  ShowBalloon(title_, CPoint(x, (rect_.top + rect_.bottom) / 2), balloonMode_);
}

CImageButton2::CImageButton2(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible,
                             BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {}

void CImageButton2::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  DrawSkinStretched(graphics, index, strip);
}

}  // namespace Zelvo
