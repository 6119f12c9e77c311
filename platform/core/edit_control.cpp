// The platform's "Edit" class: its window procedure (keys, characters, mouse,
// focus, the edit messages, the clipboard) and its registration as a platform
// class.
#include "platform/core/edit_control.h"

#include <algorithm>
#include <mutex>

#include "platform/core/clipboard.h"
#include "platform/core/edit_control_internal.h"
#include "platform/core/window_api.h"
#include "platform/core/window_core.h"
#include "platform/gdi/gdi.h"

namespace platform {

namespace {

constexpr wchar_t kEditClass[] = L"Edit";

bool KeyDown(int vk) { return GetKeyState(vk) < 0; }

HWND NotifyTarget(HWND hwnd) { return (EditStyle(hwnd) & WS_CHILD) ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER); }

// Sends a notification; false when the window did not survive it.
bool Notify(HWND hwnd, UINT code) {
  // Notifications go to the parent of a child control and to the owner of a pop-up one; with
  // neither there is nobody to tell, so the window counts as surviving.
  HWND target = NotifyTarget(hwnd);
  if (!target) return true;
  // The control identifier is cut to its low 16 bits, because WM_COMMAND packs it into the low
  // word of wParam with the code in the high word.
  const int id = static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID));
  SendMessageW(target, WM_COMMAND, MAKEWPARAM(id & 0xFFFF, code), reinterpret_cast<LPARAM>(hwnd));
  // The receiver may destroy the control while handling the message. WM_NCDESTROY clears the
  // extra-bytes slot, so a null EditOf means the state is gone even if the handle still answers.
  return IsWindow(hwnd) && EditOf(hwnd) != nullptr;
}

void Redraw(EditWindow &e) { InvalidateRect(e.hwnd, nullptr, FALSE); }

// Each caret move shows the caret at once and sets the timer again under the same identifier, so
// the blink cycle restarts instead of hiding a caret that has just moved.
void RestartBlink(EditWindow &e) {
  if (!e.focused) return;
  e.caretOn = true;
  SetTimer(e.hwnd, kEditCaretTimer, GetCaretBlinkTime(), nullptr);
}

void PlaceSystemCaret(EditWindow &e) {
  // The system caret exists only between WM_SETFOCUS, which creates it, and WM_KILLFOCUS, which
  // destroys it.
  if (!e.focused) return;
  const POINT at = EditPositionToPoint(e, e.model.caret());
  SetCaretPos(at.x, at.y);
}

// After the caret or the selection moved without the text changing.
void SelectionMoved(EditWindow &e) {
  // Scrolling comes first so that the caret point computed below already includes the new scroll
  // offsets.
  EditScrollToCaret(e);
  RestartBlink(e);
  PlaceSystemCaret(e);
  Redraw(e);
}

// What is selected becomes the primary selection, as on every X desktop; never
// a password.
void OfferPrimary(EditWindow &e) {
  if (!e.model.HasSelection() || EditPassword(e)) return;
  SetClipboardText(ClipboardSelection::Primary, e.model.SelectedText());
}

// After the text changed through the user (or EM_REPLACESEL): redraw, then
// EN_UPDATE and EN_CHANGE. Returns false when a notification destroyed the
// window.
bool TextChanged(HWND hwnd, bool cut) {
  // The lines are rebuilt before SelectionMoved because scrolling and caret placement measure from
  // them. After the first Notify, e is never used again, since the window may be gone.
  EditWindow *e = EditOf(hwnd);
  e->modified = true;
  EditRelayout(*e);
  SelectionMoved(*e);
  // EN_MAXTEXT goes before EN_UPDATE and EN_CHANGE, and the chain stops at the first notification
  // after which the window no longer exists.
  if (cut && !Notify(hwnd, EN_MAXTEXT)) return false;
  if (!Notify(hwnd, EN_UPDATE)) return false;
  return Notify(hwnd, EN_CHANGE);
}

bool ReadOnly(HWND hwnd) { return (EditStyle(hwnd) & ES_READONLY) != 0; }

void Insert(HWND hwnd, std::wstring_view text, EditText::Edit kind) {
  EditWindow *e = EditOf(hwnd);
  // The flag is copied from the style on every insert, because the style can change after creation
  // and pasted or replaced text must follow it too.
  e->model.numbersOnly = (EditStyle(hwnd) & ES_NUMBER) != 0;
  bool cut = false;
  const bool changed = e->model.ReplaceSelection(text, kind, &cut);
  if (changed) {
    TextChanged(hwnd, cut);
  } else if (cut) {
    Notify(hwnd, EN_MAXTEXT);
  }
}

void Copy(EditWindow &e) {
  if (!e.model.HasSelection() || EditPassword(e)) return;
  SetClipboardText(ClipboardSelection::Clipboard, e.model.SelectedText());
}

void Paste(HWND hwnd, ClipboardSelection from) {
  if (ReadOnly(hwnd)) return;
  std::wstring text;
  // The window and its state are looked up again after the clipboard read, and nothing is inserted
  // if either is gone by then.
  if (!GetClipboardText(from, &text) || !IsWindow(hwnd) || !EditOf(hwnd)) return;
  Insert(hwnd, text, EditText::Edit::Other);
}

void Cut(HWND hwnd) {
  EditWindow *e = EditOf(hwnd);
  // A password is never cut, just as Copy never copies one; cutting it would only delete it.
  if (ReadOnly(hwnd) || !e->model.HasSelection() || EditPassword(*e)) return;
  Copy(*e);
  if (e->model.ReplaceSelection(std::wstring_view(), EditText::Edit::Other)) TextChanged(hwnd, false);
}

void Undo(HWND hwnd) {
  EditWindow *e = EditOf(hwnd);
  // A false result from the model's Undo means nothing changed, so no notifications are sent.
  if (ReadOnly(hwnd) || !e->model.Undo()) return;
  TextChanged(hwnd, false);
}

void Clear(HWND hwnd) {
  EditWindow *e = EditOf(hwnd);
  if (ReadOnly(hwnd) || !e->model.HasSelection()) return;
  if (e->model.ReplaceSelection(std::wstring_view(), EditText::Edit::Other)) TextChanged(hwnd, false);
}

// The position one line up or down at the caret's x.
std::size_t VerticalStep(EditWindow &e, int lines) {
  const POINT at = EditPositionToPoint(e, e.model.caret());
  // Half a line is added to aim at the middle of the target line. With a lineHeight of 16 and the
  // caret top at y=32, one line down probes y=32+16+8=56, inside the line that starts at 48.
  return EditPointToPosition(e, POINT{at.x, at.y + lines * e.lineHeight + e.lineHeight / 2});
}

void OnKeyDown(HWND hwnd, UINT vk) {
  EditWindow &e = *EditOf(hwnd);
  const bool shift = KeyDown(VK_SHIFT);
  const bool ctrl = KeyDown(VK_CONTROL);
  const bool multi = (EditStyle(hwnd) & ES_MULTILINE) != 0;
  EditText &m = e.model;
  // A move that changes neither anchor nor caret (Left at position 0, say) skips the offer, scroll
  // and redraw.
  auto move = [&](std::size_t to) {
    const std::size_t oldAnchor = m.anchor(), oldCaret = m.caret();
    m.MoveCaret(to, shift);
    if (m.anchor() == oldAnchor && m.caret() == oldCaret) return;
    if (shift) OfferPrimary(e);
    SelectionMoved(e);
  };
  switch (vk) {
    case VK_LEFT:
      // Left without Shift or Ctrl collapses an existing selection to its start rather than
      // stepping. Right does the same to its end.
      move(!shift && m.HasSelection() && !ctrl ? m.selStart() : (ctrl ? m.WordLeft(m.caret()) : m.CharLeft(m.caret())));
      break;
    case VK_RIGHT:
      move(!shift && m.HasSelection() && !ctrl ? m.selEnd() : (ctrl ? m.WordRight(m.caret()) : m.CharRight(m.caret())));
      break;
    case VK_UP:
      // A single-line control treats Up and Down like Left and Right.
      move(multi ? VerticalStep(e, -1) : m.CharLeft(m.caret()));
      break;
    case VK_DOWN:
      move(multi ? VerticalStep(e, 1) : m.CharRight(m.caret()));
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multi) break;
      RECT r{};
      GetClientRect(hwnd, &r);
      // A page is the number of whole lines that fit in the client area, at least 1. A height of
      // 100 with lineHeight 16 gives 6.
      const int page = std::max(1, static_cast<int>(r.bottom - r.top) / std::max(1, e.lineHeight));
      move(VerticalStep(e, vk == VK_PRIOR ? -page : page));
      break;
    }
    case VK_HOME:
      // Ctrl, or a single-line control, goes to the text's start; otherwise the target is the
      // start of the caret's laid-out line. End mirrors this with the line's end, which excludes
      // its line break.
      move(ctrl || !multi ? 0 : e.lines[EditLineOf(e, m.caret())].start);
      break;
    case VK_END:
      move(ctrl || !multi ? m.text().size() : e.lines[EditLineOf(e, m.caret())].end);
      break;
    case VK_DELETE:
      // Shift+Delete is Cut. Ctrl is passed to DeleteForward as its flag.
      if (shift) {
        Cut(hwnd);
      } else if (!ReadOnly(hwnd) && m.DeleteForward(ctrl)) {
        TextChanged(hwnd, false);
      }
      break;
    case VK_INSERT:
      // Ctrl+Insert copies and Shift+Insert pastes; both together do both, in that order.
      if (ctrl) Copy(e);
      if (shift) Paste(hwnd, ClipboardSelection::Clipboard);
      break;
    default:
      break;
  }
}

void OnChar(HWND hwnd, wchar_t ch) {
  EditWindow &e = *EditOf(hwnd);
  const bool multi = (EditStyle(hwnd) & ES_MULTILINE) != 0;
  switch (ch) {
    // WM_CHAR delivers Ctrl+letter combinations as control codes, so the shortcuts are handled
    // here rather than in OnKeyDown.
    case 1:  // Ctrl+A
      e.model.Select(0, e.model.text().size());
      OfferPrimary(e);
      SelectionMoved(e);
      return;
    case 3:  // Ctrl+C
      Copy(e);
      return;
    case 22:  // Ctrl+V
      Paste(hwnd, ClipboardSelection::Clipboard);
      return;
    case 24:  // Ctrl+X
      Cut(hwnd);
      return;
    case 26:  // Ctrl+Z
      Undo(hwnd);
      return;
    case 8:    // Backspace
    case 127:  // Ctrl+Backspace
      // Code 127 always asks for the Ctrl form; Backspace (8) asks for it when Ctrl is down.
      if (!ReadOnly(hwnd) && e.model.DeleteBackward(ch == 127 || KeyDown(VK_CONTROL))) TextChanged(hwnd, false);
      return;
    case L'\r':
    case L'\n':
      // Both CR and LF insert a CR LF pair, so stored line breaks are always two units. A
      // single-line control drops them.
      if (multi && !ReadOnly(hwnd)) Insert(hwnd, L"\r\n", EditText::Edit::Typing);
      return;
    case L'\t':
      if (multi && !ReadOnly(hwnd)) Insert(hwnd, L"\t", EditText::Edit::Typing);
      return;
    default:
      break;
  }
  // Any other control code is dropped rather than inserted.
  if (static_cast<std::uint32_t>(ch) < 0x20 || ReadOnly(hwnd)) return;
  // ES_NUMBER admits only the ASCII digits 0 to 9 from the keyboard. Pasted text goes through the
  // model's numbersOnly flag instead.
  if ((EditStyle(hwnd) & ES_NUMBER) && (ch < L'0' || ch > L'9')) return;
  const wchar_t text[1] = {ch};
  Insert(hwnd, std::wstring_view(text, 1), EditText::Edit::Typing);
}

void OnPress(HWND hwnd, WPARAM keys, LPARAM lParam) {
  // Focusing sends EN_SETFOCUS to the parent, which may destroy the control, so the state is
  // fetched afterwards and checked for null.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  EditWindow *e = EditOf(hwnd);
  if (!e) return;
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // A Shift+click extends the existing selection from its anchor instead of starting a new one.
  e->model.MoveCaret(EditPointToPosition(*e, at), (keys & MK_SHIFT) != 0);
  e->selecting = true;
  // Capture keeps WM_MOUSEMOVE and WM_LBUTTONUP arriving while the pointer is outside the control.
  SetCapture(hwnd);
  SelectionMoved(*e);
}

void OnDrag(HWND hwnd, LPARAM lParam) {
  EditWindow &e = *EditOf(hwnd);
  // Losing capture clears selecting through WM_CAPTURECHANGED; checking capture as well stops a
  // drag that another window took over.
  if (!e.selecting || GetCapture() != hwnd) return;
  const std::size_t oldCaret = e.model.caret();
  e.model.MoveCaret(EditPointToPosition(e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
  if (e.model.caret() != oldCaret) SelectionMoved(e);
}

void OnRelease(HWND hwnd) {
  EditWindow &e = *EditOf(hwnd);
  if (!e.selecting) return;
  e.selecting = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  // The primary selection is offered once, at release, not on every mouse move.
  OfferPrimary(e);
}

void SetFont(EditWindow &e, HFONT font) {
  e.font = font;
  // A null font selects the stock GUI font into the measuring DC, while e.font stays null so
  // WM_GETFONT reports null.
  SelectObject(e.measureDC, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  // If the metrics call fails, the previous lineHeight stays; otherwise the height is kept at 1 or
  // more, so divisions by it and carets of that height stay valid.
  if (GetTextMetricsW(e.measureDC, &metrics)) e.lineHeight = std::max<int>(1, metrics.tmHeight);
  EditRelayout(e);
  EditScrollToCaret(e);
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is created here, before any other message can need it, and stored in extra-bytes
  // slot 0, which the class reserves as one LONG_PTR.
  if (msg == WM_NCCREATE) {
    auto *e = new EditWindow();
    e->hwnd = hwnd;
    e->measureDC = CreateCompatibleDC(nullptr);
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(e));
    auto *cs = reinterpret_cast<CREATESTRUCTW *>(lParam);
    // multiLine is set before the creation text is loaded, and an integer resource name is not
    // treated as text.
    e->model.multiLine = (EditStyle(hwnd) & ES_MULTILINE) != 0;
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->model.SetText(cs->lpszName);
    SetFont(*e, nullptr);
    return TRUE;
  }
  EditWindow *e = EditOf(hwnd);
  // Messages that arrive with no state attached go to the default procedure.
  if (!e) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // The slot is cleared before the state is freed, so EditOf returns null from here on; Notify
      // and the handlers use that to detect destruction.
      SetWindowLongPtrW(hwnd, 0, 0);
      DeleteDC(e->measureDC);
      delete e;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_SETTEXT: {
      auto *text = reinterpret_cast<LPCWSTR>(lParam);
      e->model.SetText(text ? std::wstring_view(text) : std::wstring_view());
      e->modified = false;
      e->scrollX = 0;
      e->firstLine = 0;
      EditRelayout(*e);
      SelectionMoved(*e);
      // EN_CHANGE is sent only if the window survived EN_UPDATE.
      if (Notify(hwnd, EN_UPDATE)) Notify(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto *buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!buffer || wParam == 0) return 0;
      // At most wParam-1 units are copied, leaving room for the terminator. A buffer of 5 with
      // "hello world" receives "hell" and returns 4.
      const std::size_t n = std::min<std::size_t>(e->model.text().size(), wParam - 1);
      e->model.text().copy(buffer, n);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(e->model.text().size());
    case WM_SETFONT:
      SetFont(*e, reinterpret_cast<HFONT>(wParam));
      // The low word of lParam is the redraw flag.
      if (LOWORD(lParam)) Redraw(*e);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e->font);
    case WM_SIZE:
      EditRelayout(*e);
      EditScrollToCaret(*e);
      Redraw(*e);
      return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
      EditRelayout(*e);
      Redraw(*e);
      return 0;
    case WM_SETFOCUS:
      e->focused = true;
      CreateCaret(hwnd, nullptr, 1, e->lineHeight);
      RestartBlink(*e);
      PlaceSystemCaret(*e);
      Redraw(*e);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      e->caretOn = false;
      e->selecting = false;
      KillTimer(hwnd, kEditCaretTimer);
      DestroyCaret();
      Redraw(*e);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_TIMER:
      if (wParam != kEditCaretTimer) return 0;
      // Each tick flips the blink phase, but the caret is forced off once focus is gone.
      e->caretOn = !e->caretOn && e->focused;
      Redraw(*e);
      return 0;
    case WM_ERASEBKGND:
      // The background is reported erased so the default erase is skipped; every redraw here
      // invalidates with FALSE and leaves painting to EditPaint.
      return 1;
    case WM_PAINT:
      EditPaint(*e);
      return 0;
    case WM_GETDLGCODE:
      return 0x0001 | 0x0008 | 0x0080;  // DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS
    case WM_KEYDOWN:
      // A disabled control ignores the keyboard.
      if (IsWindowEnabled(hwnd)) OnKeyDown(hwnd, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      if (IsWindowEnabled(hwnd)) OnChar(hwnd, static_cast<wchar_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnPress(hwnd, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnDrag(hwnd, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnRelease(hwnd);
      return 0;
    case WM_CAPTURECHANGED:
      e->selecting = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!(e = EditOf(hwnd))) return 0;
      e->model.SelectWordAt(EditPointToPosition(*e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      OfferPrimary(*e);
      SelectionMoved(*e);
      return 0;
    case WM_MBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!(e = EditOf(hwnd)) || ReadOnly(hwnd)) return 0;
      // The middle button puts the caret at the click without extending the selection and then
      // pastes the primary selection there.
      e->model.MoveCaret(EditPointToPosition(*e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), false);
      SelectionMoved(*e);
      Paste(hwnd, ClipboardSelection::Primary);
      return 0;
    case WM_MBUTTONUP:
      return 0;
    case WM_CUT:
      Cut(hwnd);
      return 0;
    case WM_COPY:
      Copy(*e);
      return 0;
    case WM_PASTE:
      Paste(hwnd, ClipboardSelection::Clipboard);
      return 0;
    case WM_CLEAR:
      Clear(hwnd);
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      // This is computed before Undo runs, because undoing can change what CanUndo reports.
      const bool could = e->model.CanUndo() && !ReadOnly(hwnd);
      Undo(hwnd);
      return could ? TRUE : FALSE;
    }
    case EM_CANUNDO:
      return e->model.CanUndo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      e->model.ClearUndo();
      return 0;
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD *>(wParam) = static_cast<DWORD>(e->model.selStart());
      if (lParam) *reinterpret_cast<DWORD *>(lParam) = static_cast<DWORD>(e->model.selEnd());
      // The pointers receive the exact offsets, but each half of the return value is clamped to
      // 0xFFFF. A selection from 70000 to 70010 returns 0xFFFF in both halves.
      return MAKELPARAM(static_cast<int>(std::min<std::size_t>(e->model.selStart(), 0xFFFF)),
                        static_cast<int>(std::min<std::size_t>(e->model.selEnd(), 0xFFFF)));
    }
    case EM_SETSEL: {
      // -1 as the start takes the selection away; a negative end means the end of
      // the text.
      const auto start = static_cast<long>(static_cast<int>(wParam));
      const auto end = static_cast<long>(static_cast<int>(lParam));
      const std::size_t size = e->model.text().size();
      if (start < 0) {
        e->model.MoveCaret(e->model.caret(), false);
      } else {
        e->model.Select(static_cast<std::size_t>(start), end < 0 ? size : static_cast<std::size_t>(end));
      }
      SelectionMoved(*e);
      return 0;
    }
    case EM_REPLACESEL:
      if (lParam) Insert(hwnd, reinterpret_cast<LPCWSTR>(lParam), EditText::Edit::Other);
      return 0;
    case EM_LIMITTEXT:
      // A limit of 0 means the largest limit, 0x7FFFFFFE units.
      e->model.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e->model.limit);
    case EM_SETPASSWORDCHAR:
      e->passwordChar = static_cast<wchar_t>(wParam);
      {
        // Character 0 shows the text plainly.
        const DWORD style = EditStyle(hwnd);
        // Setting the character also sets or clears ES_PASSWORD, and the style is written only
        // when it actually changes.
        const DWORD next = wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD);
        if (next != style) SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(next));
      }
      EditRelayout(*e);
      Redraw(*e);
      return 0;
    case EM_GETPASSWORDCHAR:
      // A stored character is reported only while masking is in effect, so a multi-line control
      // reports 0.
      return EditPassword(*e) ? static_cast<LRESULT>(e->passwordChar) : 0;
    case EM_SETREADONLY: {
      const DWORD style = EditStyle(hwnd);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      Redraw(*e);
      return TRUE;
    }
    case EM_SETMARGINS:
      // Only the margins named in wParam change: the left one from the low word of lParam, the
      // right one from the high word.
      if (wParam & EC_LEFTMARGIN) e->leftMargin = LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) e->rightMargin = HIWORD(lParam);
      EditRelayout(*e);
      EditScrollToCaret(*e);
      Redraw(*e);
      return 0;
    case EM_GETMARGINS:
      return MAKELPARAM(e->leftMargin, e->rightMargin);
    case EM_GETMODIFY:
      return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      // Empty text reports one line, even though no lines are laid out.
      return static_cast<LRESULT>(std::max<std::size_t>(1, e->lines.size()));
    case EM_POSFROMCHAR: {
      const POINT at = EditPositionToPoint(*e, static_cast<std::size_t>(wParam));
      // Both coordinates are packed into 16-bit halves.
      return MAKELPARAM(at.x, at.y);
    }
    case EM_CHARFROMPOS:
      return static_cast<LRESULT>(EditPointToPosition(*e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// This is null before WM_NCCREATE and after WM_NCDESTROY.
EditWindow *EditOf(HWND hwnd) { return reinterpret_cast<EditWindow *>(GetWindowLongPtrW(hwnd, 0)); }

DWORD EditStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

bool EditPassword(const EditWindow &e) {
  const DWORD style = EditStyle(e.hwnd);
  // Masking needs the style, a single-line control and a non-zero character all at once.
  return (style & ES_PASSWORD) && !(style & ES_MULTILINE) && e.passwordChar != 0;
}

void AddPlatformClassesLocked(WindowCore &core) {
  ClassRecord *existing = nullptr;
  for (auto &c : core.classes) {
    // Only a platform-wide class (null instance) whose name matches "Edit" case-insensitively
    // counts; a module's own class of that name does not stop registration.
    if (!c->instance && NameEqualsNoCase(c->name.c_str(), kEditClass)) existing = c.get();
  }
  if (existing) return;
  auto record = std::make_unique<ClassRecord>();
  record->name = kEditClass;
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive for word selection, and wndExtra holds the
  // EditWindow pointer.
  record->style = CS_DBLCLKS | CS_GLOBALCLASS;
  record->proc = &EditProc;
  record->wndExtra = sizeof(LONG_PTR);
  record->cursor = LoadCursorW(nullptr, IDC_IBEAM);
  record->atom = core.nextAtom++;
  core.classes.push_back(std::move(record));
}

}  // namespace platform
