/*
 * Implements the switch, where a click toggles it, landing in strip 4 plus the look when turning
 * on and 0 plus the look when turning off. The new state goes out as 1 or 0 in the notice. It
 * draws either its skin or, without one, a coloured track with a white round knob.
 */
#include "toolkit/controls/cswitch_button.h"

#include "toolkit/core/manager.h"

namespace Zelvo {

CSwitchButton::CSwitchButton(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : MCheckable(parent, id, rect, nullptr, visible, enabled) {
  tabStop_ = TRUE;
  imageCount_ = 2;
}

BOOL CSwitchButton::SetImage(const wchar_t* fileName, int count) {
  if (!MCheckable::SetImage(fileName, count)) return FALSE;
  // The path is kept only after the base load succeeded.
  imagePath_ = CString(fileName);
  return TRUE;
}

MButton::Notice CSwitchButton::OnClick() {
  const bool on = GetCheck() == FALSE;
  state_ = (on ? 4 : 0) + LookOf();
  return Notice{kNotifyClicked, 0, on ? 1 : 0};
}

void CSwitchButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  const bool on = index >= 4;
  if (image_ != nullptr) {
    // Skins with at least 8 slices use one slice per strip; smaller skins are picked by on or off
    // only.
    DrawSkinStretched(graphics, imageCount_ >= 8 ? index : (on ? 1 : 0), strip);
    return;
  }
  const int w = strip.Width();
  const int h = strip.Height();
  const bool disabled = index % 4 == kDisabled;
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::SolidBrush track(disabled ? Gdiplus::Color(0xFF555555)
                                     : on ? Manager::GetSelectColor() : Gdiplus::Color(0xFF878787));
  graphics.FillRectangle(&track, strip.left, 0, w, h);
  // The knob is 4 pixels smaller than the height, leaving 2 on each side; for h 24 the knob is 20
  // and sits at y 2.
  const int knob = h > 4 ? h - 4 : h;
  Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
  const int x = on ? strip.right - 2 - knob : strip.left + 2;
  graphics.FillEllipse(&white, x, (h - knob) / 2, knob, knob);
}

}  // namespace Zelvo
