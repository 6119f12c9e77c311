#include "toolkit/window/mdialog.h"

#include "platform/core/window_api.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/window_message_decoding.h"

namespace Zelvo {

MDialog::MDialog() = default;

MDialog::~MDialog() = default;

// ---------------------------------------------------------------- dispatch

LRESULT MDialog::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  if (DecodeWindowMessage(*this, msg, wParam, lParam, &answer)) return answer;
  // The decoded virtual may have destroyed the window (a click that closes it).
  if (m_hWnd == nullptr) return 0;
  const LRESULT handled = paintManager_.OnWindowMessage(msg, wParam, lParam);
  if (handled != 0) return handled;
  return CallWindowProcW(m_OldWndProc, m_hWnd, msg, wParam, lParam);
}

BOOL MDialog::PreTranslateMessage(MSG* msg) { return paintManager_.PreTranslateMessage(msg) ? TRUE : FALSE; }

BOOL MDialog::OnInitDialog() {
  paintManager_.Init(m_hWnd, this);
  if (IsLive()) ::GetClientRect(m_hWnd, &clientRect_);
  InitUI(clientRect_);
  return TRUE;
}

void MDialog::OnDestroyMessage(HWND hwnd) {
  if (hwnd == paintManager_.GetPaintWnd()) paintManager_.DestroyData();
  PostNcDestroy();
}

POINT MDialog::GetAirBladderPoint(MControl* control, UINT type) {
  POINT point{0, 0};
  if (control == nullptr) return point;
  const CRect rect = control->GetRect();
  point.y = rect.bottom;
  point.x = type == 1 ? rect.left + rect.Width() / 2 : type == 2 ? rect.right : rect.left;
  ClientToScreen(&point);
  return point;
}

void MDialog::OnMinimize() { ShowWindow(SW_MINIMIZE); }

void MDialog::OnMaximize() { ShowWindow(IsLive() && ::IsZoomed(m_hWnd) ? SW_RESTORE : SW_MAXIMIZE); }

void MDialog::InitUI(CRect) {}
void MDialog::UISize(CRect) {}
LRESULT MDialog::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT MDialog::OnUserCloseWindow(WPARAM code, LPARAM lParam) {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_CLOSE, code, lParam);
  return 1;
}

BOOL MDialog::OnCreate(CREATESTRUCTW*) {
  if (!IsHandleSet()) return TRUE;
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>((style & 0xFF3BFFFFu) | 0x06000008u));
  return TRUE;
}

BOOL MDialog::OnSize(UINT, int, int) {
  if (!(IsLive() && ::IsIconic(m_hWnd))) SetupBackTranslucent();
  if (IsLive()) ::GetClientRect(m_hWnd, &clientRect_);
  if (clientRect_.Width() > 1 && clientRect_.Height() > 1) UISize(clientRect_);
  if (IsLive()) ::InvalidateRect(m_hWnd, &clientRect_, FALSE);
  return 0;
}

BOOL MDialog::OnMouseMove(UINT, CPoint) { return 0; }
BOOL MDialog::OnMouseLeave(UINT, LONG) { return 0; }
BOOL MDialog::OnMouseHover(UINT, LONG) { return 0; }
BOOL MDialog::OnMouseWheel(UINT, short, CPoint) { return 0; }
BOOL MDialog::OnLButtonDown(UINT, CPoint) { return 0; }
BOOL MDialog::OnLButtonUp(UINT, CPoint) { return 0; }
BOOL MDialog::OnLButtonDblClk(UINT, CPoint) { return 0; }
BOOL MDialog::OnRButtonDown(UINT, CPoint) { return 0; }
BOOL MDialog::OnRButtonUp(UINT, CPoint) { return 0; }
BOOL MDialog::OnRButtonDblClk(UINT, CPoint) { return 0; }
BOOL MDialog::OnKeyDown(UINT, UINT, UINT) { return 0; }
BOOL MDialog::OnNcHitTest(CPoint) { return 0; }
BOOL MDialog::OnGetMinMaxInfo(MINMAXINFO*) { return 0; }
BOOL MDialog::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { return 0; }
BOOL MDialog::OnNcActivate(BOOL) { return 0; }
BOOL MDialog::OnWindowPosChanging(WINDOWPOS*) { return 1; }
BOOL MDialog::OnWindowPosChanged(WINDOWPOS*) { return 1; }
BOOL MDialog::OnPaint() { return 0; }
void MDialog::OnTimer(UINT) {}
BOOL MDialog::OnNcPaint() { return 0; }
BOOL MDialog::OnClose() { return 1; }
BOOL MDialog::OnDestroy() { return 0; }
BOOL MDialog::PostNcDestroy() { return 0; }

// ---------------------------------------------------------------- MObject side

LONG MDialog::OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) {
  return static_cast<LONG>(paintManager_.DeliverNotification(
      [=, this] { return OnMessage(controlId, code, wParam, static_cast<LPARAM>(lParam)); }));
}

LONG MDialog::OnControlUpdate(CRect rect, BOOL refresh, MControl* control) {
  return static_cast<LONG>(paintManager_.OnControlUpdate(rect, refresh, control));
}

// ---------------------------------------------------------------- controls

MControl* MDialog::CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* text, int p1, int p2) {
  return paintManager_.CreateControl(1, static_cast<MObject*>(this), className, id, rect, text, p1, p2);
}

MControl* MDialog::CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* text, int p1, int p2) {
  return paintManager_.CreateControl(0, static_cast<MObject*>(this), className, id, rect, text, p1, p2);
}

MControl* MDialog::GetControl(UINT id) { return paintManager_.GetControl(id); }

std::vector<MControl*>* MDialog::GetControls() { return &paintManager_.GetControls(); }

void MDialog::SetFocusControl(MControl* control) { paintManager_.SetFocusControl(control); }

// ---------------------------------------------------------------- closing

void MDialog::DoOK() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDOK, 0);
}
void MDialog::DoCancel() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDCANCEL, 0);
}
void MDialog::DoClose() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDCANCEL, 0);
}
void MDialog::DoYes() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDYES, 0);
}
void MDialog::DoNo() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDNO, 0);
}

// ---------------------------------------------------------------- look

void MDialog::SetupBackTranslucent() { ApplyTranslucency(windowAlpha_, colourKey_); }

void MDialog::SetMessage(CString text, CRect rect, MsgLevel level) {
  if (rect.IsRectEmpty() || (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)) {
    CRect client = clientRect_;
    if (IsLive()) ::GetClientRect(m_hWnd, &client);
    const int left = client.Width() / 2 - 100;
    rect = CRect(left, client.bottom - 60, left + 200, client.bottom - 2);
    rect.OffsetRect(0, messageOffset_);
  }
  paintManager_.SetMessage(text, rect, level);
}

BOOL MDialog::SetAirBladderMsg(const wchar_t* text, POINT anchor, int type) {
  if (anchor.x == 0 || anchor.y == 0) return FALSE;
  paintManager_.SetAirBladderMsg(text, anchor, type, 3);
  paintManager_.ShowAirBladder(TRUE, 0);
  return TRUE;
}

}  // namespace Zelvo
