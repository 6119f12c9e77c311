// CHelpButton: its image stretched over the button and its title shown in the window's balloon
// tip while the pointer is over it. It reports no press or click.
#pragma once

#include "toolkit/controls/mbutton.h"

namespace Zelvo {

class CHelpButton : public MButton {
 public:
  CHelpButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

 protected:
  bool SendsPressCode() const override { return false; }
  Notice OnClick() override { return Notice{}; }
  void OnHoverChanged() override;
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
};

}  // namespace Zelvo
