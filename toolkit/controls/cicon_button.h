// CIconButton: a framed skin with an icon at the left and its title after it; a check with group
// behaviour (a click checks it and unchecks the group), a held-down look, and a hover tip.
#pragma once

#include "toolkit/controls/mcheckable.h"

namespace Zelvo {

class CIconButton : public MCheckable {
 public:
  CIconButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  const wchar_t* GetClassNameW() const override { return L"IconButton"; }
  void SetCheck(BOOL check) { ApplyCheck(check != FALSE); }
  // Checks (and then unchecks the rest of the group) or unchecks.
  void SetControlCheck(BOOL check);
  // While set, the button shows its pressed look whatever the pointer does.
  void SetDownState(BOOL down);
  BOOL GetDownState() const { return down_; }
  // The tip shown in the window's tooltip while hovered, when enabled by SetShowTips.
  void SetTips(const wchar_t* tips);
  void SetShowTips(BOOL show);
  CString GetTips() const { return tips_; }

 protected:
  Notice OnClick() override;
  int ShownStrip() const override;
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;

  BOOL down_ = FALSE;
  CString tips_;
  BOOL showTips_ = FALSE;
};

}  // namespace Zelvo
