// MText: a line or a block of text over what lies beneath it (or over a fill colour), drawn
// through the control's cached surface.
#pragma once

#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

class MText : public MControlFont {
 public:
  MText(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible);

  void EnableMultiLine(BOOL enable) { multiLine_ = enable; }
  void EnableVCenter(BOOL enable) { vCentre_ = enable; }
  void EnableShadow(BOOL enable) { shadow_ = enable; }
  // A changed flag stores the colour too; an unchanged flag keeps the old colour. Repaints when visible.
  void EnableTextBack(BOOL enable, Gdiplus::Color colour);
  void SetMarkText(const wchar_t* mark);
  void SetMarkText(const wchar_t* mark, Gdiplus::Color colour, int value);
  void SetMarkText(const wchar_t* title, const wchar_t* mark, Gdiplus::Color colour, int value);
  void SetTitleMarkText(const wchar_t* title, const wchar_t* mark, int unused);
  int GetVirtualHeight() { return 0; }

  BOOL IsMultiLine() const { return multiLine_; }
  BOOL IsVCenter() const { return vCentre_; }
  BOOL IsShadow() const { return shadow_; }
  BOOL IsTextBack() const { return textBack_; }
  Gdiplus::Color GetTextBackColor() const { return textBackColour_; }
  CString GetMarkText() const { return markText_; }
  Gdiplus::Color GetMarkColor() const { return markColour_; }
  int GetMarkValue() const { return markValue_; }

  void SetControlRect(CRect rect) override;
  BOOL OnControlScroll(int type, UINT direction, CPoint point) override { return 1; }
  LONG OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override;
  LONG OnMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override;
  void DrawControl(HDC& dc, CRect paintRect) override;

 protected:
  void RequestRepaint();

  BOOL scrollShown_ = FALSE;
  int scrollWidth_ = 8;
  BOOL shadow_ = FALSE;
  BOOL textBack_ = FALSE;
  Gdiplus::Color textBackColour_{0xFF008000};
  Gdiplus::Color secondColour_{0xFF505050};
  Gdiplus::Color markColour_{0xFFED801B};
  CString markText_;
  int markValue_ = 0;
  BOOL multiLine_ = FALSE;
  BOOL vCentre_ = FALSE;
};

}  // namespace Zelvo
