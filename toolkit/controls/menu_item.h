// MenuItem: one row of an owner-drawn menu (MenuWnd): an icon in the text margin and a title, or
// a separator line. It keeps four looks (normal, hover, pressed or checked, disabled) side by side
// in its cache, fills the hover and pressed looks with the selection colour, and reports a click
// (kNotifyClicked) to its owner, the menu. An item may carry a sub-menu, which the menu opens for it.
#pragma once

#include "platform/gdi/gdiplus.h"
#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

class MenuWnd;

class MenuItem : public MControlFont {
 public:
  MenuItem(MObject* owner, UINT id, CRect rect, const wchar_t* title, BOOL visible, BOOL enabled);
  // Closes a shown sub-menu and frees the sub-menu the item was given.
  ~MenuItem() override;

  const wchar_t* GetClassNameW() const override { return L"MenuItem"; }

  BOOL GetCheck() const { return checked_; }
  // Stores the check and its look (2 when checked, else 0); repaints when visible.
  void SetControlCheck(BOOL check);
  // Items made by AddMenu keep no check of their own: answers 0 and changes nothing.
  BOOL SetCheck(BOOL) { return 0; }
  BOOL IsHover() const { return state_ == 1; }
  int GetState() const { return state_; }
  BOOL IsSeparator() const { return separator_; }
  void SetSeparator(BOOL separator) { separator_ = separator; }
  // The item owns the sub-menu from here on (it is freed with the item).
  void SetPopupMenu(MenuWnd* menu);
  MenuWnd* GetPopupMenu() const { return subMenu_; }
  void SetFrameWidth(int width) { itemFrameWidth_ = width; }
  int GetFrameWidth() const { return itemFrameWidth_; }
  void SetTextMargin(int margin) { textMargin_ = margin; }
  int GetTextMargin() const { return textMargin_; }
  void SetSelectColor(Gdiplus::Color colour) { selectColour_ = colour; }
  CString GetGroupName() const { return groupName_; }
  void SetGroupName(CString name) { groupName_ = name; }
  CString GetValue() const { return value_; }
  BOOL IsPopup() const { return FALSE; }
  CString GetGroupValue() const { return CString(); }
  BOOL ResetGroupCheck() { return 1; }
  void ShowPopupMenu() {}
  MenuWnd* GetParentMenu() const { return nullptr; }

  // Keyboard selection and an open sub-menu: the item shows the hover look while selected, and
  // the normal (or checked) look again when not. Only an enabled item changes; true when it did.
  bool SetSelected(bool selected);

  void DrawControl(HDC& dc, CRect paintRect) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  void SetControlEnabled(BOOL enabled) override;

 private:
  int RestingState() const { return checked_ ? 2 : 0; }
  void RequestRepaint(BOOL refresh);
  // The item's own sub-menu is open: its hover look stays.
  bool SubMenuShown() const;

  int state_ = 0;
  BOOL checked_ = FALSE;
  BOOL pressed_ = FALSE;
  BOOL separator_ = FALSE;
  MenuWnd* subMenu_ = nullptr;  // owned
  int textMargin_ = 30;
  int itemFrameWidth_ = 0;  // inset of the selection fill from the left and right edges
  CString groupName_ = L"Menu Group";
  CString value_;
  Gdiplus::Color selectColour_{0xFFBD30FF};
};

}  // namespace Zelvo
