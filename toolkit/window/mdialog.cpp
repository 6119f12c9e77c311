/*
 * Implements MDialog's window handling. OnInitDialog attaches the paint manager to the window
 * before InitUI lays out the controls against the cached client rectangle. OnSize keeps that cache
 * current and lays the controls out again. The Do* methods post WM_USERCLOSEWINDOW with a result
 * code instead of closing directly. The message and balloon helpers fill in default placement
 * before handing off to the paint manager.
 */
#include "toolkit/window/mdialog.h"

#include "platform/core/window_api.h"
#include "toolkit/core/mcontrol.h"

namespace Zelvo {

MDialog::MDialog() : MSkinnedWindow(kNoColourKey) {}

MDialog::~MDialog() = default;

// ---------------------------------------------------------------- window side

BOOL MDialog::PreTranslateMessage(MSG* msg) { return paintManager_.PreTranslateMessage(msg) ? TRUE : FALSE; }

BOOL MDialog::OnInitDialog() {
  paintManager_.Init(m_hWnd, this);
  // Without a live window, InitUI gets whatever clientRect_ already holds.
  if (IsLive()) ::GetClientRect(m_hWnd, &clientRect_);
  InitUI(clientRect_);
  return TRUE;
}

POINT MDialog::GetAirBladderPoint(MControl* control, UINT type) {
  POINT point{0, 0};
  if (control == nullptr) return point;
  const CRect rect = control->GetRect();
  point.y = rect.bottom;
  // Example: a control spanning x 10..110 with bottom 40 gives (60, 40) for type 1, (110, 40) for
  // type 2 and (10, 40) otherwise, before conversion to screen coordinates.
  point.x = type == 1 ? rect.left + rect.Width() / 2 : type == 2 ? rect.right : rect.left;
  ClientToScreen(&point);
  return point;
}

void MDialog::OnMinimize() { ShowWindow(SW_MINIMIZE); }

void MDialog::OnMaximize() { ShowWindow(IsLive() && ::IsZoomed(m_hWnd) ? SW_RESTORE : SW_MAXIMIZE); }

BOOL MDialog::OnSize(UINT, int, int) {
  // Translucency is rebuilt only when the window is not minimised.
  if (!(IsLive() && ::IsIconic(m_hWnd))) SetupBackTranslucent();
  if (IsLive()) ::GetClientRect(m_hWnd, &clientRect_);
  // A client area 1 pixel or less in either direction, as when minimised, leaves the controls
  // where they are.
  if (clientRect_.Width() > 1 && clientRect_.Height() > 1) UISize(clientRect_);
  if (IsLive()) ::InvalidateRect(m_hWnd, &clientRect_, FALSE);
  return 0;
}

// ---------------------------------------------------------------- controls

std::vector<MControl*>* MDialog::GetControls() { return &paintManager_.GetControls(); }

void MDialog::SetFocusControl(MControl* control) { paintManager_.SetFocusControl(control); }

// ---------------------------------------------------------------- closing

void MDialog::DoOK() {
  // Posting rather than sending lets the current handler finish before the close request is
  // processed; without a handle nothing happens.
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDOK, 0);
}
void MDialog::DoCancel() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDCANCEL, 0);
}
void MDialog::DoClose() {
  // DoClose posts the same IDCANCEL result as DoCancel.
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDCANCEL, 0);
}
void MDialog::DoYes() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDYES, 0);
}
void MDialog::DoNo() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_USERCLOSEWINDOW, IDNO, 0);
}

// ---------------------------------------------------------------- look

void MDialog::SetMessage(CString text, CRect rect, MsgLevel level) {
  // An empty or all-zero rectangle gets a 200 × 58 box centred horizontally, ending 2 pixels above
  // the client bottom, then moved down by messageOffset_. Example: client 800 × 600 gives (300,
  // 540, 500, 598).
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
  // A zero in either coordinate is refused, so a real anchor on the screen's left column or top
  // row is refused too.
  if (anchor.x == 0 || anchor.y == 0) return FALSE;
  // Mode 3 opens the balloon below the anchor.
  paintManager_.SetAirBladderMsg(text, anchor, type, 3);
  paintManager_.ShowAirBladder(TRUE, 0);
  return TRUE;
}

}  // namespace Zelvo
