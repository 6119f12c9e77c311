/*
 * Two tile buttons that replace only RenderStrip, so both keep MButton's states, notices and strip
 * cache.
 */
#include "toolkit/controls/mbutton2.h"

#include "toolkit/controls/control_text.h"

namespace Zelvo {

namespace {

// Hover and pressed, checked or not, are drawn alike as the hot look.
bool IsHot(int index) { return index % 4 == MButton::kHover || index % 4 == MButton::kPressed; }

}  // namespace

MButton2::MButton2(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {}

void MButton2::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  const bool hot = IsHot(index);
  DrawSkinFrame(graphics, hot ? 1 : 0, strip);
  // Uses icon slice 0 or 1, centred across the strip and within 250 pixels vertically: a 100-pixel
  // icon sits at y 75.
  DrawIcon(graphics, hot ? 1 : 0, strip.left + (strip.Width() - iconSliceWidth_) / 2, (250 - iconHeight_) / 2);
  if (title_.IsEmpty()) return;
  graphics.SetTextRenderingHint(renderingHint_);
  // The title band lies between 60 and 30 pixels above the strip's bottom and takes a fixed colour
  // when hot.
  const CRect band(strip.left, strip.bottom - 60, strip.right, strip.bottom - 30);
  DrawControlText(*this, graphics, title_, LayoutOf(band), hot ? Gdiplus::Color(0xFFBA32F9) : textColour_,
                  CentredLineFormat(), false);
}

MButton3::MButton3(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {}

void MButton3::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  // Normal and disabled strips are grey and hot ones white; the title keeps the text colour.
  Gdiplus::SolidBrush fill(IsHot(index) ? Gdiplus::Color(0xFFFFFFFF) : Gdiplus::Color(0xFF878787));
  graphics.FillRectangle(&fill, strip.left, strip.top, strip.Width(), strip.Height());
  if (title_.IsEmpty()) return;
  graphics.SetTextRenderingHint(renderingHint_);
  DrawControlText(*this, graphics, title_, LayoutOf(strip), textColour_, CentredLineFormat(), false);
}

}  // namespace Zelvo
