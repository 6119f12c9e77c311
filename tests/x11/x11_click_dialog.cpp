/*
 * Puts a toolkit dialog holding one skinned MButton behind ClickDialog, so the tests can use it
 * without the toolkit's headers. Create builds and shows the inner Dialog. Its InitUI adds the
 * button and records whether the button's image loaded. Every OnMessage call is appended to
 * notices, which Notices returns. KeepBusy drives a window timer whose callback sleeps and then
 * invalidates the window.
 */
#include "x11_click_dialog.h"

#include <chrono>
#include <thread>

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

namespace {

constexpr UINT_PTR kBusyTimerId = 41;
// This is shared by every dialog's timer, so the last KeepBusy call sets the work time for all of
// them.
unsigned g_busyWorkMs = 0;

void BusyTick(HWND hwnd, UINT, UINT_PTR, DWORD) {
  std::this_thread::sleep_for(std::chrono::milliseconds(g_busyWorkMs));
  ::InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

// Does nothing before Create or after the window is gone. Because the timer id is fixed, a second
// call with a nonzero period replaces the first timer.
void ClickDialog::KeepBusy(unsigned periodMs, unsigned workMs) {
  if (dialog_ == nullptr || !::IsWindow(dialog_->GetSafeHwnd())) return;
  g_busyWorkMs = workMs;
  if (periodMs == 0) {
    ::KillTimer(dialog_->GetSafeHwnd(), kBusyTimerId);
  } else {
    ::SetTimer(dialog_->GetSafeHwnd(), kBusyTimerId, periodMs, &BusyTick);
  }
}

bool ClickDialog::SkinLoaded() const { return dialog_ != nullptr && dialog_->skinLoaded; }

const std::vector<std::pair<unsigned, unsigned>> &ClickDialog::Notices() const {
  // Before Create there is no dialog, so an empty static list is returned instead, and the
  // reference stays valid.
  static const std::vector<std::pair<unsigned, unsigned>> none;
  return dialog_ != nullptr ? dialog_->notices : none;
}

void StartToolkit() { Zelvo::Manager::InitGdiplus(); }
void EndToolkit() { Zelvo::Manager::UnInitGdiplus(); }

}  // namespace x11test
