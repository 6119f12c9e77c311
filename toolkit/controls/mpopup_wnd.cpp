#include "toolkit/controls/mpopup_wnd.h"

#include "platform/core/outside_press.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "toolkit/core/mcontrol.h"

namespace Zelvo {

namespace {

// A pop-up keys out this light grey, when it is made translucent at all.
constexpr COLORREF kPopupColourKey = 0xF1F1F1;
// The frame refresh after a move or resize: no move, no size, no activation, no changing
// notification.
constexpr UINT kFrameRefreshFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING;

}  // namespace

MPopupWnd::MPopupWnd() : MSkinnedWindow(kPopupColourKey) {}

MPopupWnd::~MPopupWnd() = default;

// ---------------------------------------------------------------- window side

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

void MPopupWnd::CloseWindow() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

BOOL MPopupWnd::OnCreate(CREATESTRUCTW* create) {
  if (!IsHandleSet()) return TRUE;
  MSkinnedWindow::OnCreate(create);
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
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, kFrameRefreshFlags);
  ::SendMessageW(m_hWnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
  ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos->cx, pos->cy));
  return 1;
}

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

void MPopupWnd::SetupRegion(int corner) {
  if (!IsLive()) return;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  HRGN region = ::CreateRoundRectRgn(0, 0, window.right - window.left + 1, window.bottom - window.top + 1,
                                             corner, corner);
  ::SetWindowRgn(m_hWnd, region, TRUE);
}

}  // namespace Zelvo
