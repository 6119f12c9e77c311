#include "toolkit/controls/mpopup_wnd.h"

#include "platform/core/outside_press.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/window_message_decoding.h"

namespace Zelvo {

MPopupWnd::MPopupWnd() = default;

MPopupWnd::~MPopupWnd() = default;

// ---------------------------------------------------------------- MObject side

LONG MPopupWnd::OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) {
  return static_cast<LONG>(paintManager_.DeliverNotification(
      [=, this] { return OnMessage(controlId, code, wParam, static_cast<LPARAM>(lParam)); }));
}

LONG MPopupWnd::OnControlUpdate(CRect rect, BOOL refresh, MControl* control) {
  return static_cast<LONG>(paintManager_.OnControlUpdate(rect, refresh, control));
}

// ---------------------------------------------------------------- dispatch

LRESULT MPopupWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  if (DecodeWindowMessage(*this, msg, wParam, lParam, &answer)) return answer;
  // The decoded virtual may have destroyed the window (a click that closes it).
  if (m_hWnd == nullptr) return 0;
  const LRESULT handled = paintManager_.OnWindowMessage(msg, wParam, lParam);
  if (handled != 0) return handled;
  return CallWindowProcW(m_OldWndProc, m_hWnd, msg, wParam, lParam);
}

BOOL MPopupWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL MPopupWnd::OnInitDialog() {
  paintManager_.Init(m_hWnd, this);
  paintManager_.EnableWndDrag(FALSE);
  CRect client;
  if (IsLive()) {
    ::GetClientRect(m_hWnd, &client);
    // The desktop may hand a press elsewhere to another program without telling us.
    platform::ReportPressesOutside(m_hWnd, true);
  }
  InitUI(client);
  return TRUE;
}

void MPopupWnd::OnDestroyMessage(HWND hwnd) {
  if (hwnd == paintManager_.GetPaintWnd()) paintManager_.DestroyData();
  PostNcDestroy();
}

void MPopupWnd::InitUI(CRect) {}
void MPopupWnd::UISize(CRect) {}
LRESULT MPopupWnd::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT MPopupWnd::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_CLOSE, wParam, lParam);
  return 1;
}

void MPopupWnd::CloseWindow() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

BOOL MPopupWnd::OnCreate(CREATESTRUCTW*) {
  if (!IsHandleSet()) return TRUE;
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>((style & 0xFF3BFFFFu) | 0x06000008u));
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOOLWINDOW));
  return TRUE;
}

BOOL MPopupWnd::OnSize(UINT, int, int) {
  if (!IsLive()) return 0;
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  UISize(client);
  ::InvalidateRect(m_hWnd, &client, FALSE);
  return 0;
}

BOOL MPopupWnd::OnMouseMove(UINT, CPoint) { return 0; }
BOOL MPopupWnd::OnMouseLeave(UINT, LONG) { return 0; }
BOOL MPopupWnd::OnMouseHover(UINT, LONG) { return 0; }
BOOL MPopupWnd::OnMouseWheel(UINT, short, CPoint) { return 0; }
BOOL MPopupWnd::OnLButtonDown(UINT, CPoint) { return 0; }
BOOL MPopupWnd::OnLButtonUp(UINT, CPoint) { return 0; }
BOOL MPopupWnd::OnLButtonDblClk(UINT, CPoint) { return 0; }
BOOL MPopupWnd::OnRButtonDown(UINT, CPoint) { return 0; }
BOOL MPopupWnd::OnRButtonUp(UINT, CPoint) { return 0; }
BOOL MPopupWnd::OnRButtonDblClk(UINT, CPoint) { return 0; }
BOOL MPopupWnd::OnKeyDown(UINT, UINT, UINT) { return 0; }
BOOL MPopupWnd::OnNcHitTest(CPoint) { return 0; }
BOOL MPopupWnd::OnGetMinMaxInfo(MINMAXINFO*) { return 0; }
BOOL MPopupWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { return 0; }

BOOL MPopupWnd::OnNcActivate(BOOL active) {
  if (!active) CloseWindow();
  return 1;
}

BOOL MPopupWnd::OnWindowPosChanging(WINDOWPOS*) { return 0; }

BOOL MPopupWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  if (!IsLive() || pos == nullptr) return 1;
  // Only a real move or resize is announced again; the frame refresh below comes back here with
  // neither and ends the chain.
  if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)) return 1;
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, 0x433);
  ::SendMessageW(m_hWnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
  ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos->cx, pos->cy));
  return 1;
}

BOOL MPopupWnd::OnPaint() { return 0; }
void MPopupWnd::OnTimer(UINT) {}
BOOL MPopupWnd::OnNcPaint() { return 0; }
BOOL MPopupWnd::OnClose() { return 1; }
BOOL MPopupWnd::PostNcDestroy() { return 0; }
BOOL MPopupWnd::OnDestroy() { return 0; }

// ---------------------------------------------------------------- operations

LRESULT MPopupWnd::SendMessageToParent(UINT code, WPARAM wParam, LPARAM lParam) {
  if (parent_ == nullptr) return 0;
  // A control that owns a pop-up (a combo box and its drop-down) hears from it in its OnMessage:
  // its OnBaseMessage is the plain object's, which answers 0 and tells no one.
  if (auto* control = dynamic_cast<MControl*>(parent_)) {
    return control->OnMessage(0, code, static_cast<UINT>(wParam), static_cast<LONG>(lParam));
  }
  // A window parent (a dialog, another pop-up) hands its OnBaseMessage to its own OnMessage.
  return parent_->OnBaseMessage(0, code, static_cast<UINT>(wParam), static_cast<LONG>(lParam));
}

MControl* MPopupWnd::CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1, int p2) {
  return paintManager_.CreateControl(0, static_cast<MObject*>(this), className, id, rect, title, p1, p2);
}

MControl* MPopupWnd::CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1,
                                   int p2) {
  return paintManager_.CreateControl(1, static_cast<MObject*>(this), className, id, rect, title, p1, p2);
}

void MPopupWnd::SetupBackTranslucent() { ApplyTranslucency(windowAlpha_, colourKey_); }

void MPopupWnd::SetupRegion(int corner) {
  if (!IsLive()) return;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  HRGN region = platform::CreateRoundRectRgn(0, 0, window.right - window.left + 1, window.bottom - window.top + 1,
                                             corner, corner);
  ::SetWindowRgn(m_hWnd, region, TRUE);
}

}  // namespace Zelvo
