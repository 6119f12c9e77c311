// CImageButton: a button whose skin slices are stretched whole, with an optional icon on top
// and its title shown as a balloon tip while hovered. CImageButton2: the same without icon and
// balloon tip.
#pragma once

#include "toolkit/controls/mbutton.h"

namespace Zelvo {

// Which side of the button a balloon tip points at: 0 none, 1 right edge, 2 left edge.
using AIRBLADDER_MODE = int;

class CImageButton : public MButton {
 public:
  CImageButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  void SetAlrBladderMode(AIRBLADDER_MODE mode) { balloonMode_ = mode; }
  AIRBLADDER_MODE GetAlrBladderMode() const { return balloonMode_; }

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
  void OnHoverChanged() override;

  AIRBLADDER_MODE balloonMode_ = 0;
};

class CImageButton2 : public MButton {
 public:
  CImageButton2(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
};

}  // namespace Zelvo
