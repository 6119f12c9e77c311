// The gallery's window shadow and tooltips: the window gets a soft shadow, and two text buttons
// with tooltips switch the shadow off and on and change its darkness.
#include <iterator>

#include "gallery_parts.h"
#include "toolkit/controls/ctext_button.h"
#include "toolkit/window/paint_manager.h"

namespace {

constexpr UINT kShadowSwitchId = 900;
constexpr UINT kShadowDarknessId = 901;
constexpr unsigned kDarkness[] = {110, 190, 60};

// A text button that does its own work on a click, so the dialog needs no code for it.
class ActionButton : public Zelvo::CTextButton {
 public:
  ActionButton(Zelvo::MDialog& dialog, UINT id, CRect rect, const wchar_t* text, void (*action)(ActionButton&))
      : CTextButton(&dialog, id, rect, text, TRUE, TRUE), dialog_(dialog), action_(action) {
    SetTextButtonColor(Gdiplus::Color(0xFF7AB4FF), Gdiplus::Color(0xFFFFFFFF), Gdiplus::Color(0xFFFFD34D),
                       Gdiplus::Color(0xFF808080));
  }
  Zelvo::MDialog& Dialog() { return dialog_; }
  int step = 0;

 protected:
  Notice OnClick() override {
    action_(*this);
    return CTextButton::OnClick();
  }

 private:
  Zelvo::MDialog& dialog_;
  void (*action_)(ActionButton&);
};

void ToggleShadow(ActionButton& button) {
  Zelvo::PaintManager& manager = button.Dialog().GetPaintManager();
  const bool off = !manager.GetShadow().IsDisableShadow();
  manager.DisableShadow(off);
  button.SetTitle(off ? L"Shadow: off" : L"Shadow: on");
}

void NextDarkness(ActionButton& button) {
  button.step = (button.step + 1) % static_cast<int>(std::size(kDarkness));
  button.Dialog().SetDarkness(kDarkness[button.step]);
}

}  // namespace

void AddShadowTipDemo(Zelvo::MDialog& dialog, CRect area) {
  // Made before the window is shown: the shadow appears with it.
  dialog.CreateShadow(true, false);
  dialog.SetSize(6);
  dialog.SetSharpness(9);
  dialog.SetPosition(2, 4);
  dialog.SetDarkness(kDarkness[0]);

  const int half = area.Width() / 2;
  auto* toggle =
      new ActionButton(dialog, kShadowSwitchId, CRect(area.left, area.top, area.left + half - 8, area.top + 20),
                       L"Shadow: on", ToggleShadow);
  toggle->SetTooltip(L"Switches the window's shadow off and on");
  auto* darker =
      new ActionButton(dialog, kShadowDarknessId, CRect(area.left + half, area.top, area.right, area.top + 20),
                       L"Shadow darkness", NextDarkness);
  darker->SetTooltip(
      L"Steps the shadow through three darknesses. Rest the pointer on a control with a tip and the tip "
      L"appears below it; a long tip like this one wraps at 256 pixels.");
  dialog.GetPaintManager().AdoptControl(1, toggle);
  dialog.GetPaintManager().AdoptControl(1, darker);
}
