/*
 * Puts a dialog on screen that owns a three-row pop-up menu, and records each value the menu
 * reports back through kMenuMessage, in order. Create must run before OpenMenu, MenuOpen or
 * Chosen, since they all use the dialog it makes.
 */
#include "x11_menu_owner.h"

#include "platform/core/window_api.h"
#include "toolkit/controls/menu_wnd.h"
#include "toolkit/window/mdialog.h"

namespace x11test {

namespace {
constexpr UINT kMenuMessage = WM_APP + 0x31;
}

class MenuOwner::Dialog : public Zelvo::MDialog {
 public:
  ~Dialog() override {
    if (IsLive()) ::DestroyWindow(m_hWnd);
  }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The menu reports a choice to its owner with this message; its lParam is what gets recorded.
    if (msg == kMenuMessage) {
      chosen.push_back(static_cast<long>(lParam));
      return 0;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }

  std::vector<long> chosen;
  HWND menu = nullptr;
};

MenuOwner::MenuOwner() = default;
MenuOwner::~MenuOwner() = default;

bool MenuOwner::Create(const std::wstring &title, int x, int y, int width, int height) {
  dialog_ = std::make_unique<Dialog>();
  return dialog_->Create(nullptr, title.c_str(), WS_POPUP | WS_VISIBLE, 0, CRect(x, y, x + width, y + height)) !=
         nullptr;
}

bool MenuOwner::OpenMenu(int x, int y) {
  // The menu deletes itself when its window is gone.
  auto *menu = new Zelvo::MenuWnd(dialog_.get());
  menu->AddMenu(L"First", kFirstRow, -1, 0, 0);
  menu->AddMenu(L"Second", kFirstRow + 1, -1, 0, 0);
  menu->AddMenu(L"Third", kFirstRow + 2, -1, 0, 0);
  // If Create fails, no window exists to delete the menu, so it is freed here.
  if (!menu->Create(dialog_->GetSafeHwnd(), CPoint(x, y), kMenuMessage)) {
    delete menu;
    return false;
  }
  // The handle is kept so MenuOpen can ask IsWindow once the menu has closed itself.
  dialog_->menu = menu->GetSafeHwnd();
  menu->ShowWindow(SW_SHOW);
  return true;
}

bool MenuOwner::MenuOpen() const { return dialog_ != nullptr && dialog_->menu != nullptr && ::IsWindow(dialog_->menu); }

const std::vector<long> &MenuOwner::Chosen() const { return dialog_->chosen; }

}  // namespace x11test
