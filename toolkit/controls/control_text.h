// Text drawing shared by the text and button controls: the process-wide family of the control at
// its pixel size, its style and a solid colour, laid out in a rectangle.
#pragma once

#include "platform/gdi/gdiplus.h"
#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

// Draws `text` in `layout` with `format`. `scaled` multiplies the font size by the process scale
// value (truncated to pixels). Nothing is drawn for empty text or when the control has no family.
void DrawControlText(MControlFont& control, Gdiplus::Graphics& graphics, const CString& text,
                     const Gdiplus::RectF& layout, Gdiplus::Color colour, const Gdiplus::StringFormat& format,
                     bool scaled);

// Centred on both axes, one line: the format every button title uses.
Gdiplus::StringFormat CentredLineFormat();

// The layout rectangle of a CRect.
inline Gdiplus::RectF LayoutOf(const CRect& rect) {
  return Gdiplus::RectF(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                        static_cast<Gdiplus::REAL>(rect.Width()), static_cast<Gdiplus::REAL>(rect.Height()));
}

}  // namespace Zelvo
