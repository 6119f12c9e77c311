// CCheckButton: a check box (skin of eight slices at the left, title after it); a click or the
// space key toggles it. CRadioButton: the same look, but a click only checks, and unchecks the
// other radio buttons of its group.
#pragma once

#include "toolkit/controls/mcheckable.h"

namespace Zelvo {

class CCheckButton : public MCheckable {
 public:
  CCheckButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  // Works only while enabled; shows the normal look of the checked or unchecked strips.
  void SetCheck(BOOL check);
  // Lets the space key toggle the check while the button has the keyboard.
  void EnableSpaceKey(BOOL enable) { spaceKey_ = enable; }
  // A further key that toggles the check (0: none).
  void SetHotKey(UINT key) { hotKey_ = key; }

  BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

 protected:
  Notice OnClick() override;
  // The check a key or click leads to.
  virtual bool NextCheck() const { return GetCheck() == FALSE; }
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
  void DrawBox(Gdiplus::Graphics& graphics, int index, const CRect& strip);
  // Where the title goes: after the box, 8 pixels less wide.
  CRect TitleRect(const CRect& strip) const;

  BOOL spaceKey_ = FALSE;
  UINT hotKey_ = 0;
};

class CRadioButton : public CCheckButton {
 public:
  CRadioButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  const wchar_t* GetClassNameW() const override { return L"RadioButton"; }

 protected:
  Notice OnClick() override;
  bool NextCheck() const override { return true; }
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
  void RenderStripGdi(HDC cache, int index, const CRect& strip) override;
};

}  // namespace Zelvo
