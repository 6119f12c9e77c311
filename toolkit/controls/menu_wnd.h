// MenuWnd: the owner-drawn pop-up menu. A small window created at a point next to an owner
// window; it stacks MenuItem rows and separators, lights the row under the mouse (or the one the
// arrow keys select), posts the chosen item's id to the owner window with a message the caller
// picks, and closes after a choice or when it loses activation. A menu made with new deletes
// itself when its window is gone.
//
// Sub-menus: an item given a menu with SetSubMenu opens it beside itself on a click, Enter or
// the right arrow, or after the pointer rests on it; the sub-menu is owned by the item (freed
// with it) and is hidden, not destroyed, when the user leaves it, so it can open again. A choice
// in a sub-menu reaches the top menu's owner window and closes the whole chain.
//
// Keyboard: up and down move the selection over the enabled rows (wrapping, separators
// skipped), Home and End go to the ends, Enter or Space chooses (or opens a sub-menu with its
// first row selected), right opens the selected row's sub-menu, left and Escape close a
// sub-menu and return to its parent, Escape closes a top menu.
#pragma once

#include <vector>

#include "platform/gdi/gdiplus.h"
#include "toolkit/controls/mpopup_wnd.h"

namespace Zelvo {

class MenuItem;

class MenuWnd : public MPopupWnd {
 public:
  explicit MenuWnd(MObject* parent);
  ~MenuWnd() override;

  // Creates the window at `point` (screen) for `owner`, which receives `messageId` with the
  // chosen item's id in lParam. TRUE when the window exists. The caller shows it.
  BOOL Create(HWND owner, CPoint point, UINT messageId);
  BOOL Create(HWND owner, CPoint point, UINT messageId, UINT backgroundId, int backValue, int size,
              enumBackMode backMode);
  BOOL Create(HWND owner, CPoint point, UINT messageId, CString backgroundFile, int backValue, int size,
              enumBackMode backMode);

  int AddMenu(CString text, UINT id, int iconResourceId, int, int);
  int AddMenu(CString text, UINT id, CString iconFile, int, int);
  int AddSeparator(UINT id, CString imageFile);
  // Changes to an item named by its title; kept until the window is initialised, at once after.
  void SetItemTitle(CString item, CString title);
  void SetItemVisible(CString item, BOOL visible);
  void SetItemEnable(CString item, BOOL enable);
  void SetItemCheck(CString item, BOOL check);
  void SetMenuPoint();
  // Posts (message id, wParam, lParam) to the owner window; a click (kNotifyClicked) closes the menu. Answers 1.
  LRESULT SendMessageToParent(UINT, UINT code, WPARAM wParam, LPARAM lParam);

  // Gives the item `itemId` a sub-menu (made with new, not created; the item owns it).
  BOOL SetSubMenu(UINT itemId, MenuWnd* menu);
  MenuItem* GetItem(UINT id);
  // The selected row's item id (0: none).
  UINT GetSelectedID();
  // The sub-menu shown beside this menu now (null: none).
  MenuWnd* GetShownSubMenu();
  void SetOwnedByItem(bool owned) { ownedByItem_ = owned; }
  bool IsSubMenuShown() const;

  // Look; the defaults are Arial 18 px, rows 35 px high, 300 px wide, margins 6, text margin 5.
  void SetMenuFont(CString name, int size, int style);
  void SetItemHeight(int height) { itemHeight_ = height; }
  void SetMenuWidth(int width) { menuWidth_ = width; }
  void SetTextMargin(int margin) { textMargin_ = margin; }
  void SetItemFrameWidth(int width) { itemFrameWidth_ = width; }
  void SetMargins(int top, int bottom) {
    topMargin_ = top;
    bottomMargin_ = bottom;
  }
  void SetSelectColor(Gdiplus::Color colour) { selectColour_ = colour; }
  int GetMenuWidth() const { return menuWidth_; }
  int GetItemHeight() const { return itemHeight_; }
  UINT GetMessageID() const { return messageId_; }
  HWND GetOwnerWindow() const { return ownerWindow_; }

  // --- overrides ---
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void InitUI(CRect client) override;
  LRESULT OnMessage(UINT controlId, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam) override;
  void CloseWindow() override;
  BOOL OnNcActivate(BOOL active) override;
  BOOL OnMouseMove(UINT keys, CPoint point) override;
  void OnTimer(UINT id) override;
  BOOL PostNcDestroy() override;

 private:
  struct PendingChange {
    CString item;
    CString title;
    int visible = 1;
    int enable = 1;
    int check = -1;
    enum Kind { kTitle, kVisible, kEnable, kCheck } kind = kTitle;
  };

  BOOL CreateAt(HWND owner, CPoint point, UINT messageId, int size);
  int AddItem(const CString& text, UINT id, int iconResourceId, const CString& iconFile);
  void ApplyChange(const PendingChange& change);
  void AddChange(PendingChange change);
  std::vector<MenuItem*> Items();
  static bool Selectable(MenuItem* item);
  // Moves the keyboard selection to row `index` (-1: none).
  void Select(int index);
  int IndexOf(MenuItem* item);
  void Step(int direction);
  void OpenSubMenu(int index, bool selectFirst);
  void HideSubMenu();
  // Moves the window back onto the work area where it would leave it.
  void KeepOnWorkArea();
  // This menu goes away: a sub-menu hides, a top menu closes.
  void Dismiss();
  // The top of the chain this menu belongs to.
  MenuWnd* TopMenu();
  bool OwnsWindow(HWND hwnd) const;
  bool HandleKey(UINT key);
  bool HasSubMenus();

  UINT messageId_ = 0;
  CString fontName_ = L"Arial";
  int fontSize_ = 18;
  int fontStyle_ = 0;
  int textMargin_ = 5;
  int itemHeight_ = 35;
  int menuWidth_ = 300;
  int itemFrameWidth_ = 0;
  int topMargin_ = 6;
  int bottomMargin_ = 6;
  HWND ownerWindow_ = nullptr;
  Gdiplus::Color selectColour_{0xFFBD30FF};
  std::vector<PendingChange> pending_;
  bool initialised_ = false;
  bool ownedByItem_ = false;
  MenuWnd* parentMenu_ = nullptr;  // the menu this one opened from, while it is a shown sub-menu
  int selected_ = -1;
  int shownSub_ = -1;    // row whose sub-menu is shown
  int restingRow_ = -1;  // row the pointer rests on, for the sub-menu delay
};

}  // namespace Zelvo
