// MEdit: the single-field text entry. Windowless like every control, drawn from
// a skin image; while the user edits, a real edit window (CEditWnd, on the
// platform's "Edit" class) lies over its text area, and the typed text is taken
// back when editing ends.
#pragma once

#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

class CEditWnd;

class MEdit : public MControlFont {
 public:
  MEdit(MObject *owner, UINT id, CRect rect, const wchar_t *text, BOOL visible, BOOL enabled);
  ~MEdit() override;

  const wchar_t *GetClassNameW() const override { return L"MEdit"; }

  // --- content ---
  void SetControlTitle(const wchar_t *title) override;
  // Ends editing first (the typed text becomes the content).
  CString GetControlTitle() override;
  // The edit window's text while it is shown, else the content; editing goes
  // on.
  CString GetEditText();
  void SetEditText(const wchar_t *text) { title_ = CString(text); }
  CString GetTitleEx() const { return title_; }

  // --- settings ---
  void SetTipInfo(const wchar_t *tip);
  CString GetTipInfo() const { return tip_; }
  void EnablePassWord(BOOL enable);
  BOOL IsPassWordMode() const { return password_; }
  void EnableMultLine(BOOL enable) { multiLine_ = enable; }
  BOOL IsMultLineMode() const { return multiLine_; }
  void SetReadOnly(BOOL readOnly) { readOnly_ = readOnly; }
  BOOL IsReadOnly() const { return readOnly_; }
  void SetNumberOnly(BOOL numbers) { numbersOnly_ = numbers; }
  BOOL IsNumberOnly() const { return numbersOnly_; }
  void EnableCharMessage(BOOL enable) { typingAllowed_ = enable; }
  BOOL GetCharMessage() const { return typingAllowed_; }
  void SetLimitText(int limit) { limit_ = limit; }
  int GetLimitText() const { return limit_; }
  void SetPassWordChar(wchar_t ch) { passwordChar_ = ch; }
  wchar_t GetPassWordChar() const { return passwordChar_; }
  void SetEditBKColor(COLORREF colour) { background_ = colour; }
  COLORREF GetEditBKColor() const { return background_; }
  void SetTextRect(CRect rect);
  CRect GetTextRect();
  void SetEditFont(const wchar_t *name, int size, BOOL bold, BOOL underline, BOOL italic);
  void SetEditFont();
  HFONT GetDefaultFont();
  BOOL SetIconImage(const wchar_t *fileName, int count);
  int GetLookState() const { return look_; }
  int GetIconState() const { return iconState_; }
  CRect GetIconRect() const { return iconRect_; }

  // --- the edit window ---
  void ShowEdit();
  void HideEdit();
  BOOL IsEditFocused();
  void SetEditWindow(CEditWnd *window) { editWnd_ = window; }
  CEditWnd *GetEditWindow() const { return editWnd_; }
  // Tells the owner (CEditWnd uses it for its notifications and repaint
  // requests).
  void NotifyOwner(UINT code);
  void RequestRepaint(BOOL refresh);

  // --- overrides ---
  void SetControlRect(CRect rect) override;
  BOOL SetControlFocus(BOOL focus) override;
  void SetControlEnabled(BOOL enabled) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
  void DrawControl(HDC &dc, CRect paintRect) override;

 private:
  CRect CalcTextRect();
  void PlaceIcon();
  bool OnIcon(CPoint point) const;
  void DrawStripText(HDC dc, int strip, int width);

  CString tip_;
  BOOL password_ = FALSE;
  BOOL multiLine_ = FALSE;
  BOOL readOnly_ = FALSE;
  BOOL numbersOnly_ = FALSE;
  BOOL typingAllowed_ = TRUE;
  int limit_ = 120;
  wchar_t passwordChar_ = 0xA1F1;
  COLORREF background_ = 0x222527;
  HFONT editFont_ = nullptr;
  int look_ = 0;  // 0 normal, 1 hover, 2 editing, 3 disabled
  int frameBorder_ = 4;
  Gdiplus::Image *icon_ = nullptr;
  int iconSliceWidth_ = 0;
  int iconHeight_ = 0;
  int iconCount_ = 4;
  CRect iconRect_;
  CRect textRect_;
  BOOL textRectGiven_ = FALSE;
  int iconState_ = 0;  // 0 normal, 1 hover, 2 pressed
  CEditWnd *editWnd_ = nullptr;
  bool destroying_ = false;
};

}  // namespace Zelvo
