/*
 * Implements colour swatch buttons that behave like radio buttons. A click or
 * SetControlCheck(TRUE) checks the swatch and unchecks the rest of its group, while SetCheck only
 * sets this swatch. Without a skin, a strip is a ring, white or kRingChecked when the strip index
 * is 4 or more, around a disc of colour_. CColorButton2 adds a 1-pixel border on request, and
 * CColorButton3 draws only the disc, whatever the strip.
 */
#include "toolkit/controls/ccolor_button.h"

namespace Zelvo {

namespace {

constexpr Gdiplus::ARGB kRingChecked = 0xFFBD30FF;
constexpr Gdiplus::ARGB kBorder = 0xFF808080;

}  // namespace

CColorButton::CColorButton(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : MCheckable(parent, id, rect, nullptr, visible, enabled) {}

void CColorButton::SetColor(Gdiplus::Color colour) {
  // Compares packed ARGB values, so setting the same colour does not repaint.
  if (colour.GetValue() == colour_.GetValue()) return;
  colour_ = colour;
  RequestRepaint();
}

void CColorButton::SetControlCheck(BOOL check) {
  ApplyCheck(check != FALSE);
  if (check) ResetGroupCheck();
}

MButton::Notice CColorButton::OnClick() {
  state_ = 4 + LookOf();
  ResetGroupCheck();
  return Notice{kNotifyClicked, 0, 0};
}

void CColorButton::DrawDisc(Gdiplus::Graphics& graphics, const CRect& strip) {
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::SolidBrush fill(colour_);
  // The disc starts 3 pixels in, just inside the ring, which reaches to pixel 2. For a 20×20 strip
  // the disc is 14×14 at (3,3).
  graphics.FillEllipse(&fill, strip.left + 3, strip.top + 3, strip.Width() - 6, strip.Height() - 6);
}

void CColorButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  if (image_ != nullptr) {
    DrawSkinStretched(graphics, SkinSliceOf(index), strip);
    return;
  }
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  // A 2-pixel ring on the 1-pixel inset: it covers the outermost two pixels.
  Gdiplus::Pen ring(index >= 4 ? Gdiplus::Color(kRingChecked) : Gdiplus::Color(0xFFFFFFFF), 2.0f);
  graphics.DrawEllipse(&ring, strip.left + 1, strip.top + 1, strip.Width() - 2, strip.Height() - 2);
  DrawDisc(graphics, strip);
}

CColorButton2::CColorButton2(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : CColorButton(parent, id, rect, visible, enabled) {}

void CColorButton2::SetVisibleBorder(BOOL visible) {
  // Compares truth values, so a visible value of 2 while border_ is TRUE does not repaint.
  if ((visible != FALSE) == (border_ != FALSE)) return;
  border_ = visible ? TRUE : FALSE;
  RequestRepaint();
}

void CColorButton2::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  CColorButton::RenderStrip(graphics, index, strip);
  if (!border_) return;
  // Antialiasing is turned off so the 1-pixel edges stay sharp after the antialiased ring and
  // disc.
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
  Gdiplus::SolidBrush border{Gdiplus::Color(kBorder)};
  const int w = strip.Width();
  const int h = strip.Height();
  graphics.FillRectangle(&border, strip.left, 0, w, 1);
  graphics.FillRectangle(&border, strip.left, h - 1, w, 1);
  graphics.FillRectangle(&border, strip.left, 0, 1, h);
  graphics.FillRectangle(&border, strip.right - 1, 0, 1, h);
}

CColorButton3::CColorButton3(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : CColorButton(parent, id, rect, visible, enabled) {}

void CColorButton3::RenderStrip(Gdiplus::Graphics& graphics, int, const CRect& strip) { DrawDisc(graphics, strip); }

}  // namespace Zelvo
