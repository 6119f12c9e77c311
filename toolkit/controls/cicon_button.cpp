/*
 * Implements the icon button, a check whose click checks it and clears the rest of its group.
 * Strips 0–3 are the unchecked looks and 4–7 the checked ones. RenderStrip builds each strip from
 * the skin frame, the icon and the title. A held-down mode pins the pressed strip, and an optional
 * tooltip shows while hovered.
 */
#include "toolkit/controls/cicon_button.h"

#include "toolkit/controls/control_text.h"

namespace Zelvo {

CIconButton::CIconButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MCheckable(parent, id, rect, text, visible, enabled) {}

void CIconButton::SetControlCheck(BOOL check) {
  ApplyCheck(check != FALSE);
  // Only checking clears the group; unchecking leaves the other buttons as they are.
  if (check) ResetGroupCheck();
}

void CIconButton::SetDownState(BOOL down) {
  // Both values are compared as booleans, so any nonzero value counts as TRUE and repeating it
  // causes no repaint.
  if ((down != FALSE) == (down_ != FALSE)) return;
  down_ = down ? TRUE : FALSE;
  RequestStripRepaint();
}

void CIconButton::SetTips(const wchar_t* tips) {
  tips_ = CString(tips);
  // While tips are off a null tooltip is passed, so the text is kept but not shown.
  SetTooltip(showTips_ ? tips_.GetString() : nullptr);
}

void CIconButton::SetShowTips(BOOL show) {
  showTips_ = show;
  SetTooltip(showTips_ ? tips_.GetString() : nullptr);
}

MButton::Notice CIconButton::OnClick() {
  // A click always lands in the checked range, at 4 plus the current look.
  state_ = 4 + LookOf();
  ResetGroupCheck();
  return Notice{kNotifyClicked, 0, 0};
}

void CIconButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  const int look = index % 4;
  // A checked button keeps its pressed skin unless disabled.
  DrawSkinFrame(graphics, index >= 4 && look != kDisabled ? kPressed : look, strip);
  const int iconX = strip.left + frameSize_;
  // The icon is centred on the strip's height; for a strip 30 high and an icon 16 high it is drawn
  // at y 7.
  DrawIcon(graphics, look, iconX, (strip.Height() - iconHeight_) / 2);
  if (title_.IsEmpty()) return;
  graphics.SetTextRenderingHint(renderingHint_);
  Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  // The default text area starts after the icon slice plus a 6-pixel gap (no gap without an icon
  // image) and ends at the inner frame edge. A nonempty textRect_ replaces it, shifted by the
  // strip's left edge.
  CRect layout(iconX + iconSliceWidth_ + (iconImage_ != nullptr ? 6 : 0), 0, strip.right - frameSize_, strip.bottom);
  if (!textRect_.IsRectEmpty()) {
    layout = textRect_;
    layout.OffsetRect(strip.left, 0);
  }
  const Gdiplus::Color colour = look == kDisabled ? Gdiplus::Color(0xFF808080) : textColour_;
  DrawControlText(*this, graphics, title_, LayoutOf(layout), colour, format, true);
}

int CIconButton::ShownStrip() const {
  // Held down: the pressed strip of the current group, whatever the pointer does.
  if (down_ && LookOf() != kDisabled) return GroupBase() + kPressed;
  return state_;
}

}  // namespace Zelvo
