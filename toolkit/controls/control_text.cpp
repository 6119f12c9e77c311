/*
 * Draws control text through GDI+ with the control's font family, pixel size and style, and builds
 * the one-line centred format used for button titles.
 */
#include "toolkit/controls/control_text.h"

#include "toolkit/core/manager.h"

namespace Zelvo {

void DrawControlText(MControlFont& control, Gdiplus::Graphics& graphics, const CString& text,
                     const Gdiplus::RectF& layout, Gdiplus::Color colour, const Gdiplus::StringFormat& format,
                     bool scaled) {
  if (text.IsEmpty()) return;
  Gdiplus::FontFamily* family = control.GetFontFamily(control.GetTextFont());
  if (family == nullptr) return;
  // With scaling, the size first passes through Manager::GetScaleValue; a zero or negative result
  // draws nothing.
  const int size = scaled ? Manager::GetScaleValue(control.GetFontWidth()) : control.GetFontWidth();
  if (size <= 0) return;
  Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(size), control.GetFontStyle(), Gdiplus::UnitPixel);
  Gdiplus::SolidBrush brush(colour);
  // A length of -1 makes GDI+ read the string up to its terminating null.
  graphics.DrawString(text.GetString(), -1, &font, layout, &format, &brush);
}

Gdiplus::StringFormat CentredLineFormat() {
  Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  return format;
}

}  // namespace Zelvo
