/*
 * Draws the help button as its single skin slice stretched over the strip, and shows its title as
 * a balloon while hovered, hiding it otherwise.
 */
#include "toolkit/controls/chelp_button.h"

namespace Zelvo {

CHelpButton::CHelpButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {
  imageCount_ = 1;
}

void CHelpButton::OnHoverChanged() {
  if (title_.IsEmpty()) return;
  if (LookOf() == kHover) {
    ShowBalloon(title_, CPoint(rect_.right, rect_.top + 25), 1);
  } else {
    HideBalloon();
  }
}

void CHelpButton::RenderStrip(Gdiplus::Graphics& graphics, int, const CRect& strip) {
  DrawSkinStretched(graphics, 0, strip);
}

}  // namespace Zelvo
