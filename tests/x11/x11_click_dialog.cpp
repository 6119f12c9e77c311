#include "x11_click_dialog.h"

#include "platform/core/window_api.h"
#include "toolkit/controls/mbutton.h"
#include "toolkit/core/manager.h"
#include "toolkit/window/mdialog.h"

namespace x11test {

class ClickDialog::Dialog : public Zelvo::MDialog {
 public:
  explicit Dialog(bool layered) : layered_(layered) {}
  ~Dialog() override {
    if (IsLive()) ::DestroyWindow(m_hWnd);
  }
  void InitUI(CRect) override {
    if (layered_) SetLayeredWindow(TRUE);
    auto *button = static_cast<Zelvo::MButton *>(
        CreateControl(L"MButton", kButtonId, CRect(kLeft, kTop, kRight, kBottom), L"", TRUE, TRUE));
    skinLoaded = button != nullptr && button->SetImage(L"x11_button.png", 4);
  }
  LRESULT OnMessage(UINT controlId, UINT event, WPARAM, LPARAM) override {
    notices.emplace_back(controlId, event);
    return 0;
  }

  std::vector<std::pair<unsigned, unsigned>> notices;
  bool skinLoaded = false;

 private:
  bool layered_;
};

ClickDialog::ClickDialog() = default;
ClickDialog::~ClickDialog() = default;

bool ClickDialog::Create(bool layered, const std::wstring &title, int x, int y, int width, int height) {
  dialog_ = std::make_unique<Dialog>(layered);
  return dialog_->Create(nullptr, title.c_str(), WS_POPUP | WS_VISIBLE, 0, CRect(x, y, x + width, y + height)) !=
         nullptr;
}

bool ClickDialog::SkinLoaded() const { return dialog_ != nullptr && dialog_->skinLoaded; }

const std::vector<std::pair<unsigned, unsigned>> &ClickDialog::Notices() const {
  static const std::vector<std::pair<unsigned, unsigned>> none;
  return dialog_ != nullptr ? dialog_->notices : none;
}

void StartToolkit() { Zelvo::Manager::InitGdiplus(); }
void EndToolkit() { Zelvo::Manager::UnInitGdiplus(); }

}  // namespace x11test
