/*
 * Implements the text button, which draws only its scaled title. The colour comes from the strip's
 * look, and the horizontal alignment from hAlign_.
 */
#include "toolkit/controls/ctext_button.h"

#include "toolkit/controls/control_text.h"

namespace Zelvo {

CTextButton::CTextButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {}

void CTextButton::SetTextButtonColor(Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pressed,
                                     Gdiplus::Color disabled) {
  SetTextColor(normal);
  hoverColour_ = hover;
  pressedColour_ = pressed;
  disabledColour_ = disabled;
  RequestRepaint();
}

Gdiplus::Color CTextButton::GetLookColor(int look) const {
  // Looks are taken modulo 4, so a checked strip of 4 or more picks the same colour as its look
  // below 4.
  switch (look % 4) {
    case kHover:
      return hoverColour_;
    case kPressed:
      return pressedColour_;
    case kDisabled:
      return disabledColour_;
    default:
      return textColour_;
  }
}

void CTextButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  if (title_.IsEmpty()) return;
  graphics.SetTextRenderingHint(renderingHint_);
  Gdiplus::StringFormat format = CentredLineFormat();
  // hAlign_ 0 aligns left and 2 right; any other value keeps the centring from CentredLineFormat.
  if (hAlign_ == 0) format.SetAlignment(Gdiplus::StringAlignmentNear);
  if (hAlign_ == 2) format.SetAlignment(Gdiplus::StringAlignmentFar);
  DrawControlText(*this, graphics, title_, LayoutOf(strip), GetLookColor(index), format, true);
}

}  // namespace Zelvo
