/*
 * Implements check boxes and radio buttons whose state_ holds a look (0 to 3) plus 4 when checked.
 * This matches the eight skin slices that DrawBox picks from. A click or key chooses the next
 * check through NextCheck, and radio buttons then uncheck the rest of their group. CCheckButton
 * draws its title with GDI+. CRadioButton draws only the box in RenderStrip and the title in
 * RenderStripGdi.
 */
#include "toolkit/controls/ccheck_button.h"

#include <algorithm>

#include "platform/base/messages.h"
#include "toolkit/controls/control_text.h"
#include "toolkit/core/mrender.h"

namespace Zelvo {

CCheckButton::CCheckButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MCheckable(parent, id, rect, text, visible, enabled) {
  imageCount_ = 8;
  tabStop_ = TRUE;
  hAlign_ = 0;
}

void CCheckButton::SetCheck(BOOL check) {
  if (!enabled_) return;
  // This resets the look to 0, so a hovered checked state of 5 becomes 4 and still repaints.
  const int next = check ? 4 : 0;
  if (next == state_) return;
  state_ = next;
  RequestStripRepaint();
}

MButton::Notice CCheckButton::OnClick() {
  // Keeps the current look and only flips the checked half. For example, a hovered unchecked state
  // of 1 becomes 5.
  state_ = (NextCheck() ? 4 : 0) + LookOf();
  return Notice{kNotifyClicked, 0, 0};
}

BOOL CCheckButton::OnControlKeyDown(UINT nChar, UINT, UINT) {
  if (!enabled_) return 0;
  const bool space = spaceKey_ && nChar == VK_SPACE;
  const bool hot = hotKey_ != 0 && nChar == hotKey_;
  if (!space && !hot) return 0;
  const bool check = NextCheck();
  ApplyCheck(check);
  // The check uses the class name, so a CRadioButton reached through this method still clears its
  // group. The notice carries the new check in its last field.
  if (check && IsClass(L"RadioButton")) ResetGroupCheck();
  Notify(Notice{kNotifyCheckToggled, 0, check ? 1 : 0});
  return 1;
}

void CCheckButton::DrawBox(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  if (image_ == nullptr || frameWidth_ <= 0) return;
  // Clamps the slice into the skin's range, with at least one slice. Y is relative to 0 and
  // centres the image: a 20-pixel strip with a 16-pixel image draws at 2.
  const int slice = std::clamp(SkinSliceOf(index), 0, std::max(imageCount_, 1) - 1);
  graphics.DrawImage(image_, strip.left, (strip.Height() - imageHeight_) / 2, slice * frameWidth_, 0, frameWidth_,
                     imageHeight_, Gdiplus::UnitPixel);
}

CRect CCheckButton::TitleRect(const CRect& strip) const {
  // Leaves an 8-pixel gap between the box and the title.
  return CRect(strip.left + frameWidth_ + 8, 0, strip.right, strip.Height());
}

void CCheckButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  DrawBox(graphics, index, strip);
  if (title_.IsEmpty()) return;
  graphics.SetTextRenderingHint(renderingHint_);
  Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  // index % 4 is the look part of the strip index, so the disabled look of both checked and
  // unchecked strips gets grey text.
  const Gdiplus::Color colour = index % 4 == kDisabled ? Gdiplus::Color(0xFF808080) : textColour_;
  DrawControlText(*this, graphics, title_, LayoutOf(TitleRect(strip)), colour, format, true);
}

CRadioButton::CRadioButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : CCheckButton(parent, id, rect, text, visible, enabled) {}

MButton::Notice CRadioButton::OnClick() {
  state_ = 4 + LookOf();
  ResetGroupCheck();
  return Notice{kNotifyClicked, 0, 0};
}

void CRadioButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  DrawBox(graphics, index, strip);
}

void CRadioButton::RenderStripGdi(HDC cache, int index, const CRect& strip) {
  if (title_.IsEmpty()) return;
  CRect rect = TitleRect(strip);
  const COLORREF colour = index % 4 == kDisabled ? RGB(0x80, 0x80, 0x80) : textColour_.ToCOLORREF();
  MRender::DrawTextW(cache, rect, title_.GetString(), colour, GetGDIFont(),
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace Zelvo
