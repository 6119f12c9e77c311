// CSwitchButton: an on/off switch. A click flips it and reports the new state in lParam.
#pragma once

#include "toolkit/controls/mcheckable.h"

namespace Zelvo {

class CSwitchButton : public MCheckable {
 public:
  CSwitchButton(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled);

  void SetCheck(BOOL check) { ApplyCheck(check != FALSE); }
  // The switch's skin through the window's image cache: two slices (off, on), or eight (one
  // per strip). Without a skin the switch draws a track and a knob.
  BOOL SetImage(const wchar_t* fileName, int count) override;
  using MCheckable::SetImage;

 protected:
  Notice OnClick() override;
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
};

}  // namespace Zelvo
