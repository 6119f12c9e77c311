/*
 * Implements MText. The mark and title setters compare the new values with the stored ones and ask
 * the owner to repaint only on a change. When scrollShown_ is set, a vertical scroll-bar child is
 * kept on the right edge through SetControlRect, and its kNotifyScrolled, arriving through
 * OnBaseMessage, triggers a repaint. Drawing renders the title into the cached surface using the
 * stored alignment flags.
 */
#include "toolkit/controls/mtext.h"

#include "toolkit/controls/control_text.h"
#include "toolkit/core/mrender.h"

namespace Zelvo {

MText::MText(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible)
    : MControlFont(parent, id, rect, text, visible, FALSE, TRUE) {}

void MText::RequestRepaint() {
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void MText::EnableTextBack(BOOL enable, Gdiplus::Color colour) {
  if ((enable != FALSE) != (textBack_ != FALSE)) {
    textBack_ = enable ? TRUE : FALSE;
    textBackColour_ = colour;
  }
  RequestRepaint();
}

void MText::SetMarkText(const wchar_t* mark) {
  const CString text(mark);
  if (text == markText_) return;
  markText_ = text;
  RequestRepaint();
}

void MText::SetMarkText(const wchar_t* mark, Gdiplus::Color colour, int value) {
  const CString text(mark);
  // Colours are compared by their packed ARGB value, and text, colour and value must all match for
  // the call to do nothing.
  if (text == markText_ && colour.GetValue() == markColour_.GetValue() && value == markValue_) return;
  markText_ = text;
  markColour_ = colour;
  markValue_ = value;
  RequestRepaint();
}

void MText::SetMarkText(const wchar_t* title, const wchar_t* mark, Gdiplus::Color colour, int value) {
  const CString newTitle(title);
  const CString text(mark);
  if (newTitle == title_ && text == markText_ && colour.GetValue() == markColour_.GetValue() &&
      value == markValue_) {
    return;
  }
  SetControlTitle(title);
  markText_ = text;
  markColour_ = colour;
  markValue_ = value;
  RequestRepaint();
}

// The int argument is ignored, and the mark colour and value keep what they held.
void MText::SetTitleMarkText(const wchar_t* title, const wchar_t* mark, int) {
  const CString newTitle(title);
  const CString text(mark);
  if (newTitle == title_ && text == markText_) return;
  SetControlTitle(title);
  markText_ = text;
  RequestRepaint();
}

void MText::SetControlRect(CRect rect) {
  MControl::SetControlRect(rect);
  if (!scrollShown_) return;
  // The recursive mutex lets this thread lock again if a child's SetControlRect reaches back into
  // this control.
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  for (MControl* child : controls_) {
    if (child->GetControlID() == kVerticalScrollBarId) {
      // Worked: with rect 0,0,200,100 and scrollWidth_ 8, the bar gets 192,0,200,100.
      child->SetControlRect(CRect(rect.right - scrollWidth_, rect.top, rect.right, rect.bottom));
    }
  }
}

LONG MText::OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) {
  // Child notifications are handled here and not passed up, and the result is always 0.
  OnMessage(controlId, code, wParam, lParam);
  return 0;
}

LONG MText::OnMessage(UINT controlId, UINT code, UINT, LONG) {
  if (code == kNotifyScrolled && controlId == kVerticalScrollBarId) RequestRepaint();
  return 0;
}

void MText::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, 1, 0, [&](HDC cache, int width, int height) {
    // A text back replaces the underlay with a solid fill; otherwise the text is drawn over a copy
    // of what lies beneath.
    if (textBack_) {
      Gdiplus::Graphics fill(cache);
      Gdiplus::SolidBrush brush(textBackColour_);
      fill.FillRectangle(&brush, 0, 0, width, height);
    } else {
      CopyUnderlay(dc, 0);
    }
    ::SetBkMode(cache, TRANSPARENT);

    Gdiplus::Graphics graphics(cache);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // Multi-line text wraps and is not clipped, while single-line text never wraps.
    Gdiplus::StringFormat format(multiLine_ ? (Gdiplus::StringFormatFlagsNoClip |
                                               Gdiplus::StringFormatFlagsMeasureTrailingSpaces)
                                            : (Gdiplus::StringFormatFlagsNoWrap |
                                               Gdiplus::StringFormatFlagsMeasureTrailingSpaces));
    // hAlign_ 1 centres and 2 aligns far, with anything else left near. vAlign_ 4 centres and 8
    // aligns far.
    if (hAlign_ == 1) format.SetAlignment(Gdiplus::StringAlignmentCenter);
    if (hAlign_ == 2) format.SetAlignment(Gdiplus::StringAlignmentFar);
    if (vAlign_ == 4) format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    if (vAlign_ == 8) format.SetLineAlignment(Gdiplus::StringAlignmentFar);
    // For multi-line text, vCentre_ overrides vAlign_, even a value of 8.
    if (multiLine_ && vCentre_) format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    DrawControlText(*this, graphics, title_, LayoutOf(CRect(0, 0, width, height)), textColour_, format, true);
  });
}

}  // namespace Zelvo
