// The menu's selection: the keyboard walk over its rows, sub-menus opened beside a row and
// hidden again, and how a chain of menus reacts when the activation moves.
#include "platform/core/window_api.h"
#include "toolkit/controls/menu_item.h"
#include "toolkit/controls/menu_wnd.h"

namespace Zelvo {

namespace {
constexpr UINT kSubMenuTimerId = 0x4D31;
constexpr UINT kSubMenuDelayMs = 300;
}  // namespace

bool MenuWnd::Selectable(MenuItem* item) { return item->IsVisible() && item->IsEnabled() && !item->IsSeparator(); }

bool MenuWnd::HasSubMenus() {
  for (MenuItem* item : Items()) {
    if (item->GetPopupMenu() != nullptr) return true;
  }
  return false;
}

int MenuWnd::IndexOf(MenuItem* item) {
  std::vector<MenuItem*> items = Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == item) return static_cast<int>(i);
  }
  return -1;
}

BOOL MenuWnd::SetSubMenu(UINT itemId, MenuWnd* menu) {
  MenuItem* item = GetItem(itemId);
  if (item == nullptr || menu == nullptr || menu == this) return FALSE;
  item->SetPopupMenu(menu);
  return TRUE;
}

UINT MenuWnd::GetSelectedID() {
  std::vector<MenuItem*> items = Items();
  return selected_ >= 0 && selected_ < static_cast<int>(items.size()) ? items[selected_]->GetControlID() : 0;
}

// True only for a menu that has a parent menu and a visible window, so a top menu never counts as
// a shown sub-menu.
bool MenuWnd::IsSubMenuShown() const {
  return parentMenu_ != nullptr && m_hWnd != nullptr && ::IsWindowVisible(m_hWnd);
}

// shownSub_ can name a row whose sub-menu has since been hidden another way; that case gives null,
// not the hidden menu.
MenuWnd* MenuWnd::GetShownSubMenu() {
  std::vector<MenuItem*> items = Items();
  if (shownSub_ < 0 || shownSub_ >= static_cast<int>(items.size())) return nullptr;
  MenuWnd* sub = items[shownSub_]->GetPopupMenu();
  return sub != nullptr && sub->IsSubMenuShown() ? sub : nullptr;
}

// An index past the last row becomes -1, so Select(7) on five rows clears the selection; the old
// row is unlit only if it is still in range.
void MenuWnd::Select(int index) {
  std::vector<MenuItem*> items = Items();
  if (index >= static_cast<int>(items.size())) index = -1;
  if (index == selected_) return;
  if (selected_ >= 0 && selected_ < static_cast<int>(items.size())) items[selected_]->SetSelected(false);
  selected_ = index;
  if (index >= 0) items[index]->SetSelected(true);
}

// Walks with wrap-around, e.g. four rows, selected 3, direction 1: (3 + 1 + 4) % 4 = 0, and from 0
// with -1: (0 - 1 + 4) % 4 = 3. With no selection it starts at the first or last row. At most
// `count` rows are tried, so a menu without a selectable row keeps its selection.
void MenuWnd::Step(int direction) {
  std::vector<MenuItem*> items = Items();
  const int count = static_cast<int>(items.size());
  if (count == 0) return;
  int at = selected_;
  for (int tried = 0; tried < count; ++tried) {
    if (at < 0) {
      at = direction > 0 ? 0 : count - 1;
    } else {
      at = (at + direction + count) % count;
    }
    if (Selectable(items[at])) {
      Select(at);
      return;
    }
  }
}

// Returns true for every navigation key even when nothing changes, and false only for other keys.
bool MenuWnd::HandleKey(UINT key) {
  std::vector<MenuItem*> items = Items();
  MenuItem* selected = selected_ >= 0 && selected_ < static_cast<int>(items.size()) ? items[selected_] : nullptr;
  switch (key) {
    case VK_DOWN:
      Step(1);
      return true;
    case VK_UP:
      Step(-1);
      return true;
    // Clearing the selection first makes Step start at the first row, landing on the first
    // selectable one; End mirrors this from the last row.
    case VK_HOME:
      Select(-1);
      Step(1);
      return true;
    case VK_END:
      Select(-1);
      Step(-1);
      return true;
    case VK_RETURN:
    case VK_SPACE:
      // Enter or Space with no row, or an unselectable one, is swallowed without effect.
      if (selected == nullptr || !Selectable(selected)) return true;
      if (selected->GetPopupMenu() != nullptr) {
        OpenSubMenu(selected_, true);
      } else {
        // Chosen as a click chooses it.
        OnMessage(selected->GetControlID(), kNotifyClicked, 0, 0);
      }
      return true;
    case VK_RIGHT:
      if (selected != nullptr && Selectable(selected) && selected->GetPopupMenu() != nullptr) {
        OpenSubMenu(selected_, true);
      }
      return true;
    case VK_LEFT:
      // Left only closes a sub-menu; on a top menu it does nothing.
      if (parentMenu_ != nullptr) Dismiss();
      return true;
    case VK_ESCAPE:
      // On a top menu this posts close for the window; on a sub-menu only that sub-menu and its
      // own sub-menus hide.
      Dismiss();
      return true;
    default:
      return false;
  }
}

void MenuWnd::OpenSubMenu(int index, bool selectFirst) {
  std::vector<MenuItem*> items = Items();
  if (index < 0 || index >= static_cast<int>(items.size()) || !IsLive()) return;
  MenuItem* item = items[index];
  MenuWnd* sub = item->GetPopupMenu();
  if (sub == nullptr) return;
  // Another row's sub-menu is hidden first; the same row's sub-menu is only moved.
  if (shownSub_ != index) HideSubMenu();
  Select(index);
  // Beside the row, on the right unless the work area ends first.
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const CRect row = item->GetRect();
  // Aligned with the row and raised by the sub-menu's topMargin_, or by 2 when that is 0: window
  // top 100, row top 40, margin 0 gives 138.
  const int top = window.top + row.top - (sub->topMargin_ == 0 ? 2 : sub->topMargin_);
  int left = window.right - 2;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Overlaps this menu's right edge by 2 pixels, unless that runs past the work area. With
  // window.right 1900, width 200 and work.right 1920, 1898 + 200 > 1920, so the sub-menu goes on
  // the left: window.left - 200 + 2.
  if (left + sub->menuWidth_ > work.right) left = window.left - sub->menuWidth_ + 2;
  sub->parentMenu_ = this;
  if (sub->GetSafeHwnd() == nullptr) {
    sub->Create(m_hWnd, CPoint(left, top), messageId_);
  } else {
    ::SetWindowPos(sub->GetSafeHwnd(), HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    sub->KeepOnWorkArea();
  }
  // Create can fail; shownSub_ is then left unset.
  if (sub->GetSafeHwnd() == nullptr) return;
  shownSub_ = index;
  // A reused sub-menu starts with no row lit.
  sub->Select(-1);
  sub->ShowWindow(SW_SHOW);
  if (selectFirst) sub->Step(1);
}

// shownSub_ is cleared before the sub-menu's Dismiss runs, so Dismiss finds nothing left to reset
// in this menu.
void MenuWnd::HideSubMenu() {
  MenuWnd* sub = GetShownSubMenu();
  const int row = shownSub_;
  shownSub_ = -1;
  if (sub != nullptr) sub->Dismiss();
  std::vector<MenuItem*> items = Items();
  // The row lit for its sub-menu goes dark unless it is still the selection.
  if (row >= 0 && row < static_cast<int>(items.size()) && row != selected_) items[row]->SetSelected(false);
}

void MenuWnd::Dismiss() {
  if (parentMenu_ == nullptr) {
    MPopupWnd::CloseWindow();
    return;
  }
  HideSubMenu();
  Select(-1);
  MenuWnd* parent = parentMenu_;
  // The window is hidden, not destroyed, so the next OpenSubMenu takes the SetWindowPos branch.
  if (IsLive() && ::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
  // Covers a sub-menu closed from its own keys (Left, Escape), where the parent's shownSub_ still
  // names it.
  if (parent->shownSub_ >= 0 && parent->GetShownSubMenu() == nullptr) parent->shownSub_ = -1;
}

MenuWnd* MenuWnd::TopMenu() {
  MenuWnd* top = this;
  while (top->parentMenu_ != nullptr) top = top->parentMenu_;
  return top;
}

// Walks the owner chain from hwnd; true when this window is hwnd itself or any of its owners.
bool MenuWnd::OwnsWindow(HWND hwnd) const {
  for (HWND at = hwnd; at != nullptr; at = ::GetWindow(at, GW_OWNER)) {
    if (at == m_hWnd) return true;
  }
  return false;
}

BOOL MenuWnd::OnNcActivate(BOOL active) {
  if (active) return 1;
  const HWND now = ::GetActiveWindow();
  // One of this menu's own sub-menus took over: stay.
  if (now != nullptr && now != m_hWnd && OwnsWindow(now)) return 1;
  if (parentMenu_ == nullptr) {
    MPopupWnd::CloseWindow();
    return 1;
  }
  // A menu further up the chain took over: only this one goes. Anything else ends the chain.
  for (MenuWnd* up = parentMenu_; up != nullptr; up = up->parentMenu_) {
    if (up->GetSafeHwnd() == now) {
      Dismiss();
      return 1;
    }
  }
  // Activation left the chain altogether: this sub-menu hides and the top menu posts its close.
  MenuWnd* top = TopMenu();
  Dismiss();
  top->CloseWindow();
  return 1;
}

// The last selectable row under the point wins. Gaps, separators and the row already rested on
// change nothing.
BOOL MenuWnd::OnMouseMove(UINT, CPoint point) {
  std::vector<MenuItem*> items = Items();
  int row = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (Selectable(items[i]) && items[i]->GetRect().PtInRect(point)) row = static_cast<int>(i);
  }
  if (row < 0 || row == restingRow_) return 0;
  restingRow_ = row;
  // The pointer's row becomes the selection; its sub-menu opens (or another row's closes) once
  // the pointer rests there.
  if (selected_ != row && selected_ >= 0 && selected_ < static_cast<int>(items.size()) && selected_ != shownSub_) {
    items[selected_]->SetSelected(false);
  }
  selected_ = row;
  KillTimer(kSubMenuTimerId);
  // The timer is armed only when there is a sub-menu to open or one to close. Re-arming restarts
  // the delay, so only a rest of the full delay acts.
  if (items[row]->GetPopupMenu() != nullptr || shownSub_ >= 0) SetTimer(kSubMenuTimerId, kSubMenuDelayMs, nullptr);
  return 0;
}

// Acts once per arming, because the timer is killed first.
void MenuWnd::OnTimer(UINT id) {
  if (id != kSubMenuTimerId) return;
  KillTimer(kSubMenuTimerId);
  std::vector<MenuItem*> items = Items();
  // The rows may have changed since the pointer moved.
  if (restingRow_ < 0 || restingRow_ >= static_cast<int>(items.size())) return;
  if (shownSub_ >= 0 && shownSub_ != restingRow_) HideSubMenu();
  // Opened from the pointer, the sub-menu starts with no row selected.
  if (items[restingRow_]->GetPopupMenu() != nullptr && shownSub_ != restingRow_) OpenSubMenu(restingRow_, false);
}

}  // namespace Zelvo
