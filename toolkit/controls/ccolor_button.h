// Colour swatch buttons: CColorButton (a ring around a filled circle of its colour, or its skin
// stretched), CColorButton2 (with an optional border) and CColorButton3 (only the circle). A
// click checks the swatch and unchecks the others of its group.
#pragma once

#include "toolkit/controls/mcheckable.h"

namespace Zelvo {

class CColorButton : public MCheckable {
 public:
  CColorButton(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled);

  const wchar_t* GetClassNameW() const override { return L"ColorButton"; }
  void SetColor(Gdiplus::Color colour);
  Gdiplus::Color GetColor() const { return colour_; }
  void SetCheck(BOOL check) { ApplyCheck(check != FALSE); }
  // Checks (and then unchecks the rest of the group) or unchecks.
  void SetControlCheck(BOOL check);

 protected:
  Notice OnClick() override;
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
  void DrawDisc(Gdiplus::Graphics& graphics, const CRect& strip);

  Gdiplus::Color colour_{0xFFFFFFFF};
};

class CColorButton2 : public CColorButton {
 public:
  CColorButton2(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled);

  const wchar_t* GetClassNameW() const override { return L"CColorButton2"; }
  void SetVisibleBorder(BOOL visible);
  BOOL GetVisibleBorder() const { return border_; }

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;

  BOOL border_ = FALSE;
};

class CColorButton3 : public CColorButton {
 public:
  CColorButton3(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled);

  const wchar_t* GetClassNameW() const override { return L"CColorButton3"; }

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
};

}  // namespace Zelvo
