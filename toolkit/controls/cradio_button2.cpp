/*
 * Implements the colour radio button, where a click checks it and clears its group. Each strip
 * paints a 22-pixel square, white or the selection colour when checked, then fills it 1 pixel in
 * with colour_. The title is drawn separately through GDI in the 25-pixel band below.
 */
#include "toolkit/controls/cradio_button2.h"

#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"

namespace Zelvo {

CRadioButton2::CRadioButton2(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible,
                             BOOL enabled)
    : MCheckable(parent, id, rect, text, visible, enabled) {}

void CRadioButton2::SetColor(Gdiplus::Color colour) {
  // Comparing the packed ARGB values skips the repaint when the colour is unchanged.
  if (colour.GetValue() == colour_.GetValue()) return;
  colour_ = colour;
  RequestRepaint();
}

CRect CRadioButton2::SquareRect(const CRect& strip) const {
  const int left = strip.left + (strip.Width() - 22) / 2;
  // For a strip with bottom 80 the square spans y 33 to 55, which leaves the bottom 25 pixels for
  // the title band.
  const int top = strip.bottom - 25 - 22;
  return CRect(left, top, left + 22, top + 22);
}

MButton::Notice CRadioButton2::OnClick() {
  state_ = 4 + LookOf();
  ResetGroupCheck();
  return Notice{kNotifyClicked, 0, 0};
}

void CRadioButton2::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  const CRect square = SquareRect(strip);
  Gdiplus::SolidBrush outer(index >= 4 ? Manager::GetSelectColor() : Gdiplus::Color(0xFFFFFFFF));
  graphics.FillRectangle(&outer, square.left, square.top, 22, 22);
  Gdiplus::SolidBrush inner(colour_);
  graphics.FillRectangle(&inner, square.left + 1, square.top + 1, 20, 20);
}

void CRadioButton2::RenderStripGdi(HDC cache, int, const CRect& strip) {
  if (title_.IsEmpty()) return;
  // The title band is the strip's bottom 25 pixels, drawn on one line and cut with an ellipsis if
  // too long.
  CRect band(strip.left, strip.bottom - 25, strip.right, strip.bottom);
  MRender::DrawTextW(cache, band, title_.GetString(), textColour_.ToCOLORREF(), GetGDIFont(),
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_NOPREFIX);
}

}  // namespace Zelvo
