// CRadioButton2: a colour radio button: a square of its colour, framed in the selection colour
// when checked, with its title on one line below it.
#pragma once

#include "toolkit/controls/mcheckable.h"

namespace Zelvo {

class CRadioButton2 : public MCheckable {
 public:
  CRadioButton2(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  const wchar_t* GetClassNameW() const override { return L"CRadioButton2"; }
  void SetCheck(BOOL check) { ApplyCheck(check != FALSE); }
  // The colour of the inner square; repaints when visible.
  void SetColor(Gdiplus::Color colour);
  Gdiplus::Color GetColor() const { return colour_; }
  // The outer square (22 × 22, its bottom 25 pixels above the strip's bottom).
  CRect SquareRect(const CRect& strip) const;

 protected:
  Notice OnClick() override;
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
  void RenderStripGdi(HDC cache, int index, const CRect& strip) override;

  Gdiplus::Color colour_{0xFFFFFFFF};
};

}  // namespace Zelvo
