/*
 * Routes a skinned window's native messages in a fixed order: the decoded virtual handler first,
 * then the embedded paint manager, then the previous window procedure. The handler bodies here
 * only give the "not handled" answers, so a derived window overrides just the messages it needs.
 * Control creation and control notifications go through the same paint manager, with this object
 * as the owner. On destruction the manager's data is released only for the window it paints, and
 * PostNcDestroy follows.
 */
#include "toolkit/window/mskinned_window.h"

#include "platform/core/window_api.h"
#include "toolkit/window/window_message_decoding.h"

namespace Zelvo {

MSkinnedWindow::MSkinnedWindow(COLORREF colourKey) : colourKey_(colourKey) {}

MSkinnedWindow::~MSkinnedWindow() = default;

// ---------------------------------------------------------------- dispatch

LRESULT MSkinnedWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  // A true result means the decoded handler consumed the message and `answer` holds its reply;
  // nothing further sees it.
  if (DecodeWindowMessage(*this, msg, wParam, lParam, &answer)) return answer;
  // The decoded virtual may have destroyed the window (a click that closes it).
  if (m_hWnd == nullptr) return 0;
  // A non-zero reply from the paint manager ends the message. Zero counts as "not handled", so a
  // message whose real answer is zero still reaches the old procedure.
  const LRESULT handled = paintManager_.OnWindowMessage(msg, wParam, lParam);
  if (handled != 0) return handled;
  return CallWindowProcW(m_OldWndProc, m_hWnd, msg, wParam, lParam);
}

void MSkinnedWindow::OnDestroyMessage(HWND hwnd) {
  // Dispatch has already cleared m_hWnd by this point, so the destroyed handle is passed in and
  // compared with the one the manager paints.
  if (hwnd == paintManager_.GetPaintWnd()) paintManager_.DestroyData();
  PostNcDestroy();
}

void MSkinnedWindow::InitUI(CRect) {}
void MSkinnedWindow::UISize(CRect) {}
LRESULT MSkinnedWindow::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT MSkinnedWindow::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
  // The same wParam travels with WM_CLOSE, so a running ShowModal loop records it as the modal
  // result.
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_CLOSE, wParam, lParam);
  return 1;
}

BOOL MSkinnedWindow::OnCreate(CREATESTRUCTW*) {
  // A derived OnCreate that does not call this one leaves the caption and sizing border in place.
  ApplySkinnedStyle();
  return TRUE;
}

BOOL MSkinnedWindow::OnSize(UINT, int, int) { return 0; }
BOOL MSkinnedWindow::OnMouseMove(UINT, CPoint) { return 0; }
BOOL MSkinnedWindow::OnMouseLeave(UINT, LONG) { return 0; }
BOOL MSkinnedWindow::OnMouseHover(UINT, LONG) { return 0; }
BOOL MSkinnedWindow::OnMouseWheel(UINT, short, CPoint) { return 0; }
BOOL MSkinnedWindow::OnLButtonDown(UINT, CPoint) { return 0; }
BOOL MSkinnedWindow::OnLButtonUp(UINT, CPoint) { return 0; }
BOOL MSkinnedWindow::OnLButtonDblClk(UINT, CPoint) { return 0; }
BOOL MSkinnedWindow::OnRButtonDown(UINT, CPoint) { return 0; }
BOOL MSkinnedWindow::OnRButtonUp(UINT, CPoint) { return 0; }
BOOL MSkinnedWindow::OnRButtonDblClk(UINT, CPoint) { return 0; }
BOOL MSkinnedWindow::OnKeyDown(UINT, UINT, UINT) { return 0; }
BOOL MSkinnedWindow::OnNcHitTest(CPoint) { return 0; }
BOOL MSkinnedWindow::OnGetMinMaxInfo(MINMAXINFO*) { return 0; }
BOOL MSkinnedWindow::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { return 0; }
BOOL MSkinnedWindow::OnNcActivate(BOOL) { return 0; }
// These two answer 1, unlike the neighbouring handlers, which answer 0.
BOOL MSkinnedWindow::OnWindowPosChanging(WINDOWPOS*) { return 1; }
BOOL MSkinnedWindow::OnWindowPosChanged(WINDOWPOS*) { return 1; }
BOOL MSkinnedWindow::OnPaint() { return 0; }
void MSkinnedWindow::OnTimer(UINT) {}
BOOL MSkinnedWindow::OnNcPaint() { return 0; }
BOOL MSkinnedWindow::OnClose() { return 1; }
BOOL MSkinnedWindow::OnDestroy() { return 0; }
BOOL MSkinnedWindow::PostNcDestroy() { return 0; }

// ---------------------------------------------------------------- MObject side

LONG MSkinnedWindow::OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) {
  // The lambda copies the arguments, so it stays valid for however long the paint manager holds it
  // before running it.
  return static_cast<LONG>(paintManager_.DeliverNotification(
      [=, this] { return OnMessage(controlId, code, wParam, static_cast<LPARAM>(lParam)); }));
}

LONG MSkinnedWindow::OnControlUpdate(CRect rect, BOOL refresh, MControl* control) {
  return static_cast<LONG>(paintManager_.OnControlUpdate(rect, refresh, control));
}

// ---------------------------------------------------------------- controls

MControl* MSkinnedWindow::CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1,
                                        int p2) {
  // Mode 1 puts the control in the manager's controls list, which RemoveControl searches and
  // GetControl checks first.
  return paintManager_.CreateControl(1, static_cast<MObject*>(this), className, id, rect, title, p1, p2);
}

MControl* MSkinnedWindow::CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1,
                                     int p2) {
  // Mode 0 puts it in the areas list instead; RemoveControl never finds it there, so it is freed
  // only when that list is cleared.
  return paintManager_.CreateControl(0, static_cast<MObject*>(this), className, id, rect, title, p1, p2);
}

}  // namespace Zelvo
