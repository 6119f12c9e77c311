/*
 * A pop-up menu window whose rows are windowless MenuItem controls made by the paint manager.
 * SetMenuPoint lays them out top to bottom, then sizes the window and keeps it on the work area.
 * Title, visibility, enable and check changes name an item by its current title; they are queued
 * until InitUI and applied at once after. Clicks arrive in OnMessage: a row with a sub-menu opens
 * it, any other row posts messageId_ with its id to the owner window and closes the menu. A
 * sub-menu (parentMenu_ set) dismisses instead of closing, and a menu that is not item-owned
 * deletes itself in PostNcDestroy.
 */
#include "toolkit/controls/menu_wnd.h"

#include <algorithm>

#include "platform/core/window_api.h"
#include "toolkit/controls/menu_item.h"
#include "toolkit/core/mrender.h"

namespace Zelvo {

namespace {

constexpr DWORD kMenuStyle = 0x0000080B;

}  // namespace

MenuWnd::MenuWnd(MObject* parent) {
  parent_ = parent;
  colourKey_ = kNoColourKey;
}

MenuWnd::~MenuWnd() = default;

// ---------------------------------------------------------------- creation

BOOL MenuWnd::CreateAt(HWND owner, CPoint point, UINT messageId, int size) {
  messageId_ = messageId;
  ownerWindow_ = owner;
  // The window starts size by size at the point; SetMenuPoint later gives it the height its rows
  // need.
  MWindow::Create(owner, L"Menu Window", kMenuStyle, 0, CRect(point.x, point.y, point.x + size, point.y + size));
  return IsLive() ? TRUE : FALSE;
}

// Uses menuWidth_ as it stands, which AddItem may already have widened.
BOOL MenuWnd::Create(HWND owner, CPoint point, UINT messageId) { return CreateAt(owner, point, messageId, menuWidth_); }

BOOL MenuWnd::Create(HWND owner, CPoint point, UINT messageId, UINT backgroundId, int backValue, int size,
                     enumBackMode backMode) {
  // Stored first, so later AddItem calls widen from this size.
  menuWidth_ = size;
  paintManager_.LoadBKImage(backgroundId, CString(L"PNG"));
  paintManager_.SetBackMode(backMode, backValue);
  return CreateAt(owner, point, messageId, size);
}

BOOL MenuWnd::Create(HWND owner, CPoint point, UINT messageId, CString backgroundFile, int backValue, int size,
                     enumBackMode backMode) {
  menuWidth_ = size;
  paintManager_.LoadBKImage(backgroundFile);
  paintManager_.SetBackMode(backMode, backValue);
  return CreateAt(owner, point, messageId, size);
}

void MenuWnd::InitUI(CRect) {
  // Set before the queue is applied, so any change requested from here on applies at once instead
  // of queueing.
  initialised_ = true;
  std::vector<PendingChange> changes;
  // The queue is moved out, so pending_ is left empty; the changes apply in the order they were
  // asked for.
  changes.swap(pending_);
  for (const PendingChange& change : changes) ApplyChange(change);
  // One layout after all the queued changes, not one per change.
  SetMenuPoint();
}

void MenuWnd::SetMenuFont(CString name, int size, int style) {
  fontName_ = name;
  fontSize_ = size;
  fontStyle_ = style;
}

// ---------------------------------------------------------------- items

int MenuWnd::AddItem(const CString& text, UINT id, int iconResourceId, const CString& iconFile) {
  {
    Gdiplus::Font font(fontName_.GetString(), static_cast<Gdiplus::REAL>(fontSize_), fontStyle_, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    const Gdiplus::Size bounds = MRender::GetTextBounds(font, format, text);
    // The menu only ever widens. For example, width 300 and margin 5 leave 291 for the text; a
    // 320-pixel title makes the menu 329 wide.
    if (bounds.Width > menuWidth_ - textMargin_ - 4) menuWidth_ = bounds.Width + textMargin_ + 4;
  }
  // Created with an empty rect; SetMenuPoint gives it its place.
  auto* item = static_cast<MenuItem*>(
      paintManager_.CreateControl(1, static_cast<MObject*>(this), L"MenuItem", id, CRect(), text.GetString(), 1, 1));
  if (item != nullptr) {
    item->SetFont(fontName_.GetString(), fontSize_, static_cast<Gdiplus::FontStyle>(fontStyle_));
    // A resource icon wins over a file; either is cut into 4 slices.
    if (iconResourceId != -1) {
      item->SetImage(static_cast<UINT>(iconResourceId), CString(L"PNG"), 4);
    } else if (!iconFile.IsEmpty()) {
      item->SetImage(iconFile.GetString(), 4);
    }
  }
  // Lays the rows out again after each addition; the window is resized only once it exists.
  SetMenuPoint();
  return -1;
}

int MenuWnd::AddMenu(CString text, UINT id, int iconResourceId, int, int) {
  return AddItem(text, id, iconResourceId, CString());
}

int MenuWnd::AddMenu(CString text, UINT id, CString iconFile, int, int) { return AddItem(text, id, -1, iconFile); }

int MenuWnd::AddSeparator(UINT id, CString imageFile) {
  auto* item = static_cast<MenuItem*>(
      paintManager_.CreateControl(1, static_cast<MObject*>(this), L"MenuItem", id, CRect(), L"", 1, 1));
  if (item != nullptr) {
    item->SetSeparator(TRUE);
    // A separator image is one slice, tiled by MenuItem::DrawControl.
    if (!imageFile.IsEmpty()) item->SetImage(imageFile.GetString(), 1);
  }
  SetMenuPoint();
  return -1;
}

std::vector<MenuItem*> MenuWnd::Items() {
  std::vector<MenuItem*> items;
  // The controls are copied under the tree lock, so callers walk the rows in control order without
  // holding it.
  std::lock_guard<std::recursive_mutex> lock(paintManager_.TreeLock());
  for (MControl* control : paintManager_.GetControls()) {
    if (control->IsClass(L"MenuItem")) items.push_back(static_cast<MenuItem*>(control));
  }
  return items;
}

MenuItem* MenuWnd::GetItem(UINT id) {
  for (MenuItem* item : Items()) {
    // Answers the first row with this id.
    if (item->GetControlID() == id) return item;
  }
  return nullptr;
}

void MenuWnd::SetMenuPoint() {
  std::vector<MenuItem*> items = Items();
  if (items.empty()) return;
  // A margin of 0 means 2 pixels.
  int y = topMargin_ == 0 ? 2 : topMargin_;
  for (MenuItem* item : items) {
    item->SetFrameWidth(itemFrameWidth_);
    CRect rect;
    if (!item->IsVisible()) {
      // Hidden rows collapse to an empty rect and take no height.
      rect = CRect(0, 0, 0, 0);
    } else if (item->IsSeparator()) {
      // A 1-pixel line that starts past the text margin and takes 4 pixels: at y 6 it covers 7 to
      // 8, and the next row starts at 10.
      rect = CRect(textMargin_ + 1, y + 1, menuWidth_ - 1, y + 2);
      y += 4;
    } else {
      // Rows are inset 2 pixels on each side: height 35 at y 6 covers 6 to 41.
      rect = CRect(2, y, menuWidth_ - 2, y + itemHeight_);
      y += itemHeight_;
      item->SetTextMargin(textMargin_);
      item->SetSelectColor(selectColour_);
    }
    item->SetControlRect(rect);
  }
  // Before the window exists, only the item rects are set.
  if (!IsLive()) return;
  const int bottom = bottomMargin_ == 0 ? 2 : bottomMargin_;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, menuWidth_, y + bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Growing taller can push the bottom off the screen, so the position is checked again.
  KeepOnWorkArea();
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  ::InvalidateRect(m_hWnd, &client, FALSE);
}

// A menu opened near the edge of the screen would show only part of its rows: as on every
// desktop, it moves up or left just far enough (never past the work area's top or left).
void MenuWnd::KeepOnWorkArea() {
  RECT window{};
  RECT work{};
  if (!::GetWindowRect(m_hWnd, &window) || !::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // With the work area right at 1920, a menu at 1800 that is 300 wide moves to 1620. A menu wider
  // than the work area is pinned to its left edge, because max is taken last.
  const int left = std::max(work.left, std::min(window.left, work.right - width));
  const int top = std::max(work.top, std::min(window.top, work.bottom - height));
  if (left == window.left && top == window.top) return;
  ::SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- pending changes

void MenuWnd::AddChange(PendingChange change) {
  // Before the window exists the change waits for InitUI; afterwards it applies at once.
  if (!initialised_ || !IsLive()) {
    // Queued changes keep their order until InitUI.
    pending_.push_back(change);
    return;
  }
  ApplyChange(change);
  // Laid out again, since showing or hiding a row moves the rows below it.
  SetMenuPoint();
}

void MenuWnd::SetItemTitle(CString item, CString title) {
  PendingChange change;
  change.kind = PendingChange::kTitle;
  change.item = item;
  change.title = title;
  change.enable = 1;
  AddChange(change);
}

void MenuWnd::SetItemVisible(CString item, BOOL visible) {
  PendingChange change;
  change.kind = PendingChange::kVisible;
  change.item = item;
  change.visible = visible ? 1 : 0;
  AddChange(change);
}

void MenuWnd::SetItemEnable(CString item, BOOL enable) {
  PendingChange change;
  change.kind = PendingChange::kEnable;
  change.item = item;
  change.enable = enable ? 1 : 0;
  AddChange(change);
}

void MenuWnd::SetItemCheck(CString item, BOOL check) {
  PendingChange change;
  change.kind = PendingChange::kCheck;
  change.item = item;
  change.enable = 0;
  change.check = check ? 1 : 0;
  AddChange(change);
}

void MenuWnd::ApplyChange(const PendingChange& change) {
  // The record names its item by the title it has now.
  MenuItem* target = nullptr;
  for (MenuItem* item : Items()) {
    // Separators never match, and the first row with that title wins. After a title change, later
    // changes must name the new title.
    if (!item->IsSeparator() && item->GetTitle() == change.item) {
      target = item;
      break;
    }
  }
  if (target == nullptr) return;
  switch (change.kind) {
    case PendingChange::kTitle:
      // An empty new title is ignored.
      if (!change.title.IsEmpty()) target->SetTitle(change.title.GetString());
      break;
    case PendingChange::kVisible:
      // Visibility is changed only when it differs from what is asked.
      if (change.visible == 0 && target->IsVisible()) target->SetVisible(FALSE);
      if (change.visible != 0 && !target->IsVisible()) target->SetVisible(TRUE);
      break;
    case PendingChange::kEnable:
      target->SetEnabled(change.enable != 0);
      break;
    case PendingChange::kCheck:
      // Items made by AddMenu keep no check of their own.
      target->SetCheck(change.check == 1);
      break;
  }
}

// ---------------------------------------------------------------- notifications

LRESULT MenuWnd::SendMessageToParent(UINT, UINT code, WPARAM wParam, LPARAM lParam) {
  if (ownerWindow_ != nullptr) ::PostMessageW(ownerWindow_, messageId_, wParam, lParam);
  // Only a click closes the menu; other codes just reach the owner.
  if (code == kNotifyClicked) CloseWindow();
  return 1;
}

LRESULT MenuWnd::OnMessage(UINT controlId, UINT code, WPARAM wParam, LPARAM) {
  if (code == kNotifyClicked) {
    MenuItem* item = GetItem(controlId);
    if (item != nullptr && item->GetPopupMenu() != nullptr) {
      // A row with a sub-menu opens it instead of being chosen.
      OpenSubMenu(IndexOf(item), false);
      return 1;
    }
  }
  // The item id goes in lParam, as Create's callers expect.
  if (ownerWindow_ != nullptr) ::PostMessageW(ownerWindow_, messageId_, wParam, static_cast<LPARAM>(controlId));
  if (code == kNotifyClicked) CloseWindow();
  return 1;
}

LRESULT MenuWnd::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
  // A shown sub-menu is dismissed (hidden) rather than closed, since its item still owns it.
  if (parentMenu_ != nullptr) {
    Dismiss();
    return 1;
  }
  return MPopupWnd::OnUserCloseWindow(wParam, lParam);
}

void MenuWnd::CloseWindow() {
  if (parentMenu_ != nullptr) {
    Dismiss();
    return;
  }
  MPopupWnd::CloseWindow();
}

BOOL MenuWnd::PostNcDestroy() {
  // A sub-menu belongs to its item; any other menu goes with its window.
  if (!ownedByItem_) delete this;
  return 0;
}

LRESULT MenuWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The zero check keeps message 0 from being taken as a choice when no message id was given.
  if (msg == messageId_ && messageId_ != 0 && HasSubMenus()) {
    // A choice in a sub-menu goes on to this menu's owner, and the chain closes.
    if (ownerWindow_ != nullptr) ::PostMessageW(ownerWindow_, messageId_, wParam, lParam);
    CloseWindow();
    return 0;
  }
  // Keys that HandleKey uses stop here; the rest go to the base window.
  if (msg == WM_KEYDOWN && HandleKey(static_cast<UINT>(wParam))) return 0;
  return MPopupWnd::OnWindowMessage(msg, wParam, lParam);
}

}  // namespace Zelvo
