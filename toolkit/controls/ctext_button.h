// CTextButton: a button that is only its title, in one of four colours by look.
#pragma once

#include "toolkit/controls/mbutton.h"

namespace Zelvo {

class CTextButton : public MButton {
 public:
  CTextButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  // Normal (also the text colour), hover, pressed and disabled colours; repaints when visible.
  void SetTextButtonColor(Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pressed,
                          Gdiplus::Color disabled);
  Gdiplus::Color GetLookColor(int look) const;

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;

  Gdiplus::Color hoverColour_{0xFFBD30FF};
  Gdiplus::Color pressedColour_{0xFFBD30FF};
  Gdiplus::Color disabledColour_{0xFF808080};
};

}  // namespace Zelvo
