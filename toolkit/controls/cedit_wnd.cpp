/*
 * Handles the messages of the edit window an MEdit shows while editing. It tells the MEdit that
 * editing ended when focus is lost or Return is pressed, copies changed text back into the MEdit,
 * and flips the blink flag on the MEdit's timer. It also answers the reflected colour messages
 * with its own brush. Messages it does not take go on to the window procedure it replaced, and on
 * destroy it detaches from the MEdit and deletes itself.
 */
#include "toolkit/controls/cedit_wnd.h"

#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "toolkit/controls/medit.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {

// Reflected messages come back to the child with this offset added.
constexpr UINT kReflected = 0x2000;

}  // namespace

CEditWnd::~CEditWnd() {
  // The brush is created on first use by the colour handler and is owned by this object.
  if (brush_ != nullptr) ::DeleteObject(brush_);
}

LRESULT CEditWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KILLFOCUS: {
      if (edit_ != nullptr) edit_->NotifyOwner(kNotifyEditorClosed);
      ::DefWindowProcW(m_hWnd, msg, wParam, lParam);
      return CallWindowProcW(m_OldWndProc, m_hWnd, msg, wParam, lParam);
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && edit_ != nullptr) edit_->NotifyOwner(kNotifyEditorClosed);
      break;
    case WM_CHAR:
      // Returning 1 without calling the old procedure swallows the character, so the MEdit's
      // GetCharMessage decides whether typed characters reach the control.
      if (edit_ != nullptr && !edit_->GetCharMessage()) return 1;
      break;
    case WM_TIMER:
      if (wParam == kEditBlinkTimer) {
        // Only the flag flips and the window repaints; GetBlink exposes the flag.
        blink_ = !blink_;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
      }
      break;
    case WM_PRINT:
      // In a layered window WM_PRINT returns 0 without drawing anything.
      if (edit_ != nullptr && edit_->GetManager() != nullptr && edit_->GetManager()->IsLayered()) return 0;
      break;
    case WM_COMMAND + kReflected: {
      const UINT code = HIWORD(wParam);
      // Text is copied only while active_ is set, and only when it differs from the MEdit's title,
      // so text equal to the title raises no notice.
      if (code == EN_CHANGE && edit_ != nullptr && active_) {
        CString text;
        GetWindowTextW(text);
        if (!(text == edit_->GetTitleEx())) {
          edit_->SetEditText(text.GetString());
          edit_->NotifyOwner(kNotifyTextChanged);
          edit_->RequestRepaint(TRUE);
        }
      } else if (code == EN_UPDATE) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      // Reflected commands are consumed here and never reach the old procedure.
      return 0;
    }
    case WM_CTLCOLOREDIT + kReflected:
    case WM_CTLCOLORSTATIC + kReflected: {
      // With no MEdit or a background colour of 0xFFFFFFFF the handler returns 0 instead of a
      // brush.
      if (edit_ == nullptr || edit_->GetEditBKColor() == 0xFFFFFFFF) return 0;
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, edit_->GetTextColor().ToCOLORREF());
      // The brush is made once from the colour current at that moment and is kept until the
      // destructor.
      if (brush_ == nullptr) brush_ = ::CreateSolidBrush(edit_->GetEditBKColor());
      return reinterpret_cast<LRESULT>(brush_);
    }
    default:
      break;
  }
  return CallWindowProcW(m_OldWndProc, m_hWnd, msg, wParam, lParam);
}

void CEditWnd::OnDestroyMessage(HWND) {
  MEdit *edit = edit_;
  // edit_ is cleared before the calls below, so they run with this window already detached.
  edit_ = nullptr;
  if (edit != nullptr) {
    edit->RequestRepaint(FALSE);
    edit->SetEditWindow(nullptr);
  }
  // The object deletes itself here; nothing may use it after OnDestroyMessage returns.
  delete this;
}

}  // namespace Zelvo
