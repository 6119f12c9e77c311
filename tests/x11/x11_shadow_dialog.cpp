/*
 * Builds a popup dialog with a drop shadow and one blank area that carries a tooltip, and hands
 * the test the native handles of the dialog, its shadow and its tooltip. Create must run first:
 * until then every accessor returns nullptr and PreTranslate returns false.
 */
#include "x11_shadow_dialog.h"

#include "platform/core/window_api.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/mdialog.h"

namespace x11test {

namespace {

// A blank control that only carries the tooltip text.
class TipArea : public Zelvo::MControl {
 public:
  TipArea(Zelvo::MObject* owner, CRect rect) : MControl(owner, 5, rect, TRUE, TRUE, TRUE) {}
  void DrawControl(HDC&, CRect) override {}
};

}  // namespace

class ShadowDialog::Dialog : public Zelvo::MDialog {
 public:
  ~Dialog() override {
    // Destroys the native window only if it still exists, so an already closed dialog is not
    // destroyed twice.
    if (IsLive()) ::DestroyWindow(m_hWnd);
  }
  void InitUI(CRect) override {
    // The area is created with new and handed to the paint manager under id 1; the dialog keeps no
    // pointer to it.
    auto* area = new TipArea(this, CRect(kTipLeft, kTipTop, kTipRight, kTipBottom));
    area->SetTooltip(kTipText);
    GetPaintManager().AdoptControl(1, area);
  }
};

ShadowDialog::ShadowDialog() = default;
ShadowDialog::~ShadowDialog() = default;

bool ShadowDialog::Create(const std::wstring& title, int x, int y, int width, int height) {
  dialog_ = std::make_unique<Dialog>();
  if (dialog_->Create(nullptr, title.c_str(), WS_POPUP | WS_VISIBLE, 0, CRect(x, y, x + width, y + height)) ==
      nullptr) {
    return false;
  }
  // The shadow settings are applied after the window exists. Create succeeds only when the shadow
  // window was made, not merely the dialog.
  dialog_->CreateShadow(true, false);
  dialog_->SetSharpness(0);
  dialog_->SetPosition(0, 0);
  dialog_->SetDarkness(200);
  dialog_->SetSize(kShadowSize);
  return Shadow() != nullptr;
}

HWND ShadowDialog::Window() const { return dialog_ ? dialog_->GetSafeHwnd() : nullptr; }
HWND ShadowDialog::Shadow() const {
  return dialog_ ? dialog_->GetPaintManager().GetShadow().GetShadowWindow() : nullptr;
}
HWND ShadowDialog::Tooltip() const { return dialog_ ? dialog_->GetPaintManager().GetTooltipWindow() : nullptr; }
bool ShadowDialog::PreTranslate(MSG* msg) { return dialog_ && dialog_->PreTranslateMessage(msg); }

}  // namespace x11test
