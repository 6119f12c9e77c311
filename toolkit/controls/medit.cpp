/*
 * MEdit draws an edit field itself and does the editing through a CEditWnd that it creates on
 * demand over the text rectangle. A press or focus shows that window loaded with title_. Losing
 * focus, a press on the icon or reading the title hides it and copies its text back. Looks 0 to 3
 * (normal, hover, focused, disabled) are rendered into cached strips, and an optional right-hand
 * icon is drawn over them with states 0 to 2. In a layered window the editor is a
 * screen-positioned pop-up.
 */
#include "toolkit/controls/medit.h"

#include <algorithm>
#include <cwchar>

#include "platform/core/edit_control.h"
#include "platform/core/window_api.h"
#include "toolkit/controls/cedit_wnd.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {

constexpr COLORREF kTipGrey = 0x808080;
constexpr COLORREF kDisabledGrey = 0x808080;

}  // namespace

MEdit::MEdit(MObject *owner, UINT id, CRect rect, const wchar_t *text, BOOL visible, BOOL enabled)
    : MControlFont(owner, id, rect, text, visible, enabled, TRUE) {
  tabStop_ = TRUE;
  hAlign_ = 0;
  SetTextColor(Gdiplus::Color(0xFE050505));
  if (!enabled) look_ = 3;
}

MEdit::~MEdit() {
  // Set first, so anything reached while the editor window is destroyed neither repaints nor
  // notifies the owner.
  destroying_ = true;
  if (editWnd_ != nullptr) {
    CEditWnd *window = editWnd_;
    if (window->GetSafeHwnd() != nullptr) {
      window->DestroyWindow();  // deletes the object through OnDestroyMessage
    } else {
      delete window;
    }
    editWnd_ = nullptr;
  }
  delete icon_;
  if (editFont_ != nullptr) ::DeleteObject(editFont_);
}

void MEdit::RequestRepaint(BOOL refresh) {
  if (destroying_ || !visible_ || owner_ == nullptr) return;
  owner_->OnControlUpdate(rect_, refresh, this);
}

void MEdit::NotifyOwner(UINT code) {
  if (!destroying_ && owner_ != nullptr) owner_->OnBaseMessage(id_, code, 0, 0);
}

// ---- Content
// ----------------------------------------------------------------------------------

void MEdit::SetControlTitle(const wchar_t *title) {
  const CString text(title);
  if (text == title_) return;
  title_ = text;
  // An open editor shows the new text at once.
  if (editWnd_ != nullptr) editWnd_->SetWindowTextW(title_.GetString());
  RequestRepaint(TRUE);
}

CString MEdit::GetControlTitle() {
  // Hides the editor first, so that typed text is copied into title_ before it is returned; this
  // also closes the editor.
  HideEdit();
  return title_;
}

CString MEdit::GetEditText() {
  // Reads the live text without closing the editor.
  if (editWnd_ != nullptr && editWnd_->IsWindowVisible()) {
    CString text;
    editWnd_->GetWindowTextW(text);
    return text;
  }
  return title_;
}

void MEdit::SetTipInfo(const wchar_t *tip) {
  tip_ = CString(tip);
  RequestRepaint(TRUE);
}

void MEdit::EnablePassWord(BOOL enable) {
  password_ = enable;
  RequestRepaint(TRUE);
}

// ---- Geometry
// ---------------------------------------------------------------------------------

CRect MEdit::CalcTextRect() {
  CRect r(rect_.left + 6, rect_.top, rect_.right - 6, rect_.bottom);
  if (multiLine_) {
    r.top = rect_.top + 5;
    r.bottom = rect_.bottom - 5;
  } else {
    // A single-line band fontSize_ high is centred: a 30-pixel field with size 14 gets rows 8 to
    // 22 below its top.
    r.top = rect_.top + (rect_.Height() - fontSize_) / 2;
    r.bottom = r.top + fontSize_;
  }
  // An icon leaves 12 pixels plus one icon slice free at the right.
  if (icon_ != nullptr) r.right = rect_.right - 12 - iconSliceWidth_;
  textRect_ = r;
  return r;
}

void MEdit::SetTextRect(CRect rect) {
  textRect_ = rect;
  textRectGiven_ = TRUE;
}

CRect MEdit::GetTextRect() { return textRectGiven_ ? textRect_ : CalcTextRect(); }

void MEdit::PlaceIcon() {
  if (icon_ == nullptr || rect_.IsRectEmpty()) return;
  const int top = rect_.top + (rect_.Height() - iconHeight_) / 2;
  // Places the icon 9 pixels in from the right and centres it vertically: in (0, 0, 200, 30), a 16
  // by 16 icon gets (175, 7, 191, 23). Nothing is placed while the rectangle is empty;
  // SetControlRect places it again.
  iconRect_ = CRect(rect_.right - iconSliceWidth_ - 9, top, rect_.right - 9, top + iconHeight_);
}

bool MEdit::OnIcon(CPoint point) const { return icon_ != nullptr && iconRect_.PtInRect(point); }

BOOL MEdit::SetIconImage(const wchar_t *fileName, int count) {
  delete icon_;
  icon_ = nullptr;
  iconSliceWidth_ = iconHeight_ = 0;
  iconRect_ = CRect();
  if (fileName == nullptr) return FALSE;
  CString path = GetSkinFolder();
  path += fileName;
  icon_ = MRender::LoadImageFromFile(path);
  if (icon_ == nullptr) return FALSE;
  iconCount_ = std::max(count, 1);
  iconSliceWidth_ = static_cast<int>(icon_->GetWidth()) / iconCount_;
  iconHeight_ = static_cast<int>(icon_->GetHeight());
  PlaceIcon();
  return TRUE;
}

void MEdit::SetControlRect(CRect rect) {
  if (rect == rect_) return;
  MControlFont::SetControlRect(rect);
  PlaceIcon();
}

// ---- Font
// -------------------------------------------------------------------------------------

void MEdit::SetEditFont(const wchar_t *name, int size, BOOL bold, BOOL underline, BOOL italic) {
  // Starts from the default GUI font, so any field not set here keeps its value.
  LOGFONTW font{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // The face name is cut to 31 characters and always terminated.
  std::wcsncpy(font.lfFaceName, name ? name : L"", 31);
  font.lfFaceName[31] = L'\0';
  // A negative height asks for that character height rather than that cell height.
  font.lfHeight = -size;
  font.lfCharSet = DEFAULT_CHARSET;
  if (bold) font.lfWeight += FW_BOLD;
  font.lfUnderline = underline ? TRUE : FALSE;
  font.lfItalic = italic ? TRUE : FALSE;
  HFONT made = ::CreateFontIndirectW(&font);
  if (made == nullptr) return;
  if (editFont_ != nullptr) ::DeleteObject(editFont_);
  editFont_ = made;
  if (editWnd_ != nullptr) editWnd_->SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(editFont_), TRUE);
}

void MEdit::SetEditFont() {
  const int style = static_cast<int>(fontStyle_);
  // The bits of fontStyle_: 1 bold, 2 italic, 4 underline.
  SetEditFont(fontName_.GetString(), fontSize_, (style & 1) != 0, (style & 4) != 0, (style & 2) != 0);
}

HFONT MEdit::GetDefaultFont() {
  // Creates the font from the control's own font settings on first use.
  if (editFont_ == nullptr) SetEditFont();
  return editFont_;
}

// ---- The edit window
// --------------------------------------------------------------------------

void MEdit::ShowEdit() {
  // Read-only or disabled fields, and fields with no paint window, open no editor.
  if (readOnly_ || !enabled_ || manager_ == nullptr) return;
  HWND paintWnd = manager_->GetPaintWnd();
  if (paintWnd == nullptr) return;
  const bool layered = manager_->IsLayered() != FALSE;
  CRect r = textRectGiven_ ? textRect_ : CalcTextRect();
  // The fallback when there is no text rectangle: a 30-pixel field with size 14 gets rows 8 to 24,
  // a band two pixels taller than the font size.
  if (r.IsRectEmpty()) {
    r = rect_;
    r.DeflateRect(6, 0);
    if (multiLine_) {
      r.DeflateRect(0, 6);
    } else {
      r.top = rect_.top + (rect_.Height() - fontSize_ - 2) / 2 + 1;
      r.bottom = r.top + fontSize_ + 2;
    }
  }
  HFONT font = GetDefaultFont();
  if (!multiLine_) {
    // A band as high as a line of the font, so that no descender is cut off.
    HDC measure = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(measure, font);
    TEXTMETRICW metrics{};
    // Given a 14-pixel band and a font 18 pixels high, grow is 4, so the top moves up 2 and the
    // band becomes 18 high.
    if (::GetTextMetricsW(measure, &metrics) && metrics.tmHeight > r.Height()) {
      const int grow = metrics.tmHeight - r.Height();
      r.top -= grow / 2;
      r.bottom = r.top + metrics.tmHeight;
    }
    ::SelectObject(measure, old);
    ::DeleteDC(measure);
  }
  // A layered window's editor is a pop-up, so its rectangle is moved from client to screen
  // coordinates.
  if (layered) {
    POINT origin{0, 0};
    ::ClientToScreen(paintWnd, &origin);
    r.OffsetRect(origin.x, origin.y);
  }
  // A live editor is only moved; a CEditWnd whose window is gone is deleted and made again.
  if (editWnd_ != nullptr && editWnd_->GetSafeHwnd() != nullptr) {
    editWnd_->MoveWindow(&r, TRUE);
  } else {
    delete editWnd_;
    editWnd_ = new CEditWnd(this);
    DWORD style = layered ? (WS_POPUP | WS_VISIBLE) : WS_CHILD;
    style |= multiLine_ ? (ES_MULTILINE | ES_AUTOVSCROLL) : ES_AUTOHSCROLL;
    // Bit 1 of hAlign_ centres the text; otherwise bit 2 right-aligns it.
    if (hAlign_ & 1) {
      style |= ES_CENTER;
    } else if (hAlign_ & 2) {
      style |= ES_RIGHT;
    }
    if (password_) style |= ES_PASSWORD;
    // If creation fails, the object is dropped and the call ends without focusing or notifying.
    if (editWnd_->Create(paintWnd, L"", style, 0, r) == nullptr) {
      delete editWnd_;
      editWnd_ = nullptr;
      return;
    }
    editWnd_->SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    editWnd_->SendMessageW(EM_LIMITTEXT, static_cast<WPARAM>(std::max(limit_, 0)), 0);
    if (password_) editWnd_->SendMessageW(EM_SETPASSWORDCHAR, passwordChar_, 0);
    editWnd_->SetWindowTextW(title_.GetString());
    editWnd_->SendMessageW(EM_SETMODIFY, FALSE, 0);
    editWnd_->SendMessageW(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    editWnd_->EnableWindow(enabled_);
    editWnd_->SendMessageW(EM_SETREADONLY, readOnly_, 0);
    if (numbersOnly_) editWnd_->ModifyStyle(0, ES_NUMBER);
    editWnd_->ShowWindow(SW_SHOWNOACTIVATE);
    editWnd_->SetFocus();
    editWnd_->SendMessageW(EM_SETSEL, 0, -1);
    editWnd_->SetActive(TRUE);
  }
  if (editWnd_ == nullptr) return;
  // Runs for new and reused editors alike: reloads title_, shows the window, puts the caret after
  // the last character and focuses it.
  editWnd_->SetWindowTextW(title_.GetString());
  editWnd_->ShowWindow(SW_SHOWNOACTIVATE);
  const int length = editWnd_->GetWindowTextLengthW();
  editWnd_->SendMessageW(EM_SETSEL, static_cast<WPARAM>(length), length);
  editWnd_->SetFocus();
  focused_ = TRUE;
  NotifyOwner(kNotifyEditorOpened);
}

void MEdit::HideEdit() {
  // Cleared even when no editor is shown; the rest, kNotifyEditorClosed included, happens only for
  // a visible editor.
  focused_ = FALSE;
  if (editWnd_ == nullptr || !editWnd_->IsWindowVisible()) return;
  CString text;
  editWnd_->GetWindowTextW(text);
  // Only a changed text is copied and repainted; the window is hidden, not destroyed, so ShowEdit
  // can reuse it.
  if (!(text == title_)) {
    title_ = text;
    RequestRepaint(TRUE);
  }
  editWnd_->ShowWindow(SW_HIDE);
  NotifyOwner(kNotifyEditorClosed);
}

BOOL MEdit::IsEditFocused() {
  if (editWnd_ == nullptr || !editWnd_->IsWindowVisible()) return FALSE;
  return ::GetFocus() == editWnd_->GetSafeHwnd() ? TRUE : FALSE;
}

// ---- Focus, enabling, mouse, keys
// -------------------------------------------------------------

BOOL MEdit::SetControlFocus(BOOL focus) {
  if (!enabled_) return 0;
  const int before = look_;
  if (focus) {
    look_ = 2;
    ShowEdit();
  } else {
    look_ = 0;
    HideEdit();
  }
  // Returns 1 only when the look changed, though the editor is shown or hidden either way.
  if (look_ == before) return 0;
  RequestRepaint(TRUE);
  return 1;
}

void MEdit::SetControlEnabled(BOOL enabled) {
  if ((enabled != FALSE) == (enabled_ != FALSE)) return;
  MControlFont::SetControlEnabled(enabled);
  look_ = enabled ? 0 : 3;
  RequestRepaint(FALSE);
}

BOOL MEdit::OnControlMouseMove(UINT, CPoint point) {
  // Moves are ignored while editing, so the focused look stays.
  if (!enabled_ || focused_) return 0;
  const int beforeLook = look_, beforeIcon = iconState_;
  if (rect_.PtInRect(point)) {
    look_ = 1;
    iconState_ = OnIcon(point) ? 1 : 0;
  } else {
    look_ = 0;
    iconState_ = 0;
  }
  if (look_ == beforeLook && iconState_ == beforeIcon) return 0;
  RequestRepaint(FALSE);
  return 1;
}

BOOL MEdit::OnControlLButtonDown(UINT, CPoint point) {
  if (!enabled_ || !rect_.PtInRect(point)) return 0;
  const int beforeLook = look_, beforeIcon = iconState_;
  // A press on the icon closes the editor and sends kNotifyTabPressed instead of opening the
  // editor.
  if (OnIcon(point)) {
    iconState_ = 2;
    HideEdit();
    NotifyOwner(kNotifyTabPressed);
  } else {
    look_ = 2;
    ShowEdit();
    NotifyOwner(kNotifyPressed);
  }
  if (look_ != beforeLook || iconState_ != beforeIcon) RequestRepaint(FALSE);
  return 1;
}

BOOL MEdit::OnControlLButtonUp(UINT, CPoint point) {
  if (!enabled_) return 0;
  const int beforeLook = look_, beforeIcon = iconState_;
  bool clicked = false;
  if (rect_.PtInRect(point)) {
    // An icon click needs both the press (state 2) and the release to be on the icon.
    if (OnIcon(point) && iconState_ == 2) {
      iconState_ = 1;
      HideEdit();
      NotifyOwner(kNotifyIconClicked);
    } else {
      iconState_ = 0;
    }
    // A click is reported only when the field showed look 2 before the release, for example after
    // a press inside.
    clicked = beforeLook == 2;
    look_ = 1;
  } else {
    look_ = 0;
    iconState_ = 0;
  }
  const bool changed = look_ != beforeLook || iconState_ != beforeIcon;
  if (changed) RequestRepaint(FALSE);
  if (clicked) NotifyOwner(kNotifyClicked);
  return changed || clicked ? 1 : 0;
}

BOOL MEdit::OnControlKeyDown(UINT key, UINT, UINT flags) {
  // While editing, Space with no key flags counts as a press followed by a click.
  if (focused_ && key == VK_SPACE && flags == 0) {
    NotifyOwner(kNotifyPressed);
    NotifyOwner(kNotifyClicked);
    return 1;
  }
  return 0;
}

// ---- Drawing
// ----------------------------------------------------------------------------------

void MEdit::DrawStripText(HDC dc, int strip, int width) {
  const bool empty = title_.IsEmpty();
  // Nothing is drawn when both title and tip are empty; an empty title shows the tip in grey.
  if (empty && tip_.IsEmpty()) return;
  if (textRect_.IsRectEmpty()) CalcTextRect();
  CRect r = textRect_;
  // textRect_ is in control coordinates: with rect_.left 100, textRect_.left 106 and strip 2 of
  // width 200, drawing starts at x 406.
  r.OffsetRect(-rect_.left + strip * width, -rect_.top);
  UINT format;
  // hAlign_ 1 gives one centred line, multi-line fields wrap, and other fields get one
  // left-aligned line.
  if (hAlign_ == 1) {
    format = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_WORD_ELLIPSIS;
  } else if (multiLine_) {
    format = DT_WORDBREAK | DT_VCENTER | DT_EDITCONTROL;
  } else {
    format = DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS;
  }
  std::wstring text = empty ? std::wstring(tip_.GetString()) : std::wstring(title_.GetString());
  // A password shows one mask character for each character of the title; the tip is never masked.
  if (!empty && password_) text.assign(text.size(), passwordChar_);
  COLORREF colour = empty ? kTipGrey : textColour_.ToCOLORREF();
  if (strip == 3) colour = kDisabledGrey;
  HGDIOBJ old = ::SelectObject(dc, GetDefaultFont());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

void MEdit::DrawControl(HDC &dc, CRect) {
  const bool drawn = DrawCached(dc, 4, std::clamp(look_, 0, 3), [&](HDC cache, int width, int height) {
    for (int strip = 0; strip < 4; ++strip) {
      CopyUnderlay(dc, strip);
      if (image_ != nullptr && frameWidth_ > 0) {
        Gdiplus::Graphics graphics(cache);
        // A skin with fewer than four slices repeats its last slice for the remaining strips.
        const int slice = std::min(strip, std::max(imageCount_, 1) - 1);
        MRender::DrawImageFrame(graphics, image_, CRect(strip * width, 0, strip * width + width, height),
                                slice * frameWidth_, 0, frameWidth_, imageHeight_, frameBorder_);
      }
      DrawStripText(cache, strip, width);
    }
  });
  // The icon is drawn straight onto dc only after a successful strip copy, so a change of icon
  // state needs no new strips.
  if (!drawn) return;
  if (icon_ != nullptr && iconSliceWidth_ > 0) {
    Gdiplus::Graphics graphics(dc);
    const int slice = std::min(iconState_, iconCount_ - 1);
    graphics.DrawImage(icon_, Gdiplus::Rect(iconRect_.left, iconRect_.top, iconSliceWidth_, iconHeight_),
                       slice * iconSliceWidth_, 0, iconSliceWidth_, iconHeight_, Gdiplus::UnitPixel);
  }
}

}  // namespace Zelvo
