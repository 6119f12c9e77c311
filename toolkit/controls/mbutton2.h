// Tile buttons: MButton2, a large tile with a framed skin, a centred icon and a title band near
// the bottom; MButton3, a plain grey or white tile with its title.
#pragma once

#include "toolkit/controls/mbutton.h"

namespace Zelvo {

class MButton2 : public MButton {
 public:
  MButton2(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
};

class MButton3 : public MButton {
 public:
  MButton3(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
};

}  // namespace Zelvo
