// The decoding of window messages of the skinned windows (MSkinnedWindow: MDialog, MPopupWnd and
// what derives from them): each message of the list becomes a call of the window's virtual of
// the same meaning, before the paint manager and the old window procedure see it.
#pragma once

#include "platform/core/window_api.h"
#include "toolkit/window/mwindow.h"

namespace Zelvo {

// The client point of a mouse message, signed: a captured pointer may lie left of or above the
// window.
inline CPoint PointFromLParam(LPARAM lParam) {
  return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// Calls `window`'s virtual for `msg`. True, with `*answer` set, for the messages answered here
// that go no further (the background erase and the toolkit's close request).
template <typename SkinnedWindow>
bool DecodeWindowMessage(SkinnedWindow& window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
  switch (msg) {
    case WM_ERASEBKGND:
      *answer = 1;
      return true;
    case WM_USERCLOSEWINDOW:
      *answer = window.OnUserCloseWindow(wParam, lParam);
      return true;
    case WM_CREATE:
      window.OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
      break;
    case WM_DESTROY:
      window.OnDestroy();
      break;
    case WM_SIZE:
      window.OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_PAINT:
      window.OnPaint();
      break;
    case WM_CLOSE:
      window.OnClose();
      break;
    case WM_WINDOWPOSCHANGING:
      window.OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case WM_WINDOWPOSCHANGED:
      window.OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case WM_NCACTIVATE:
      window.OnNcActivate(static_cast<BOOL>(wParam));
      break;
    case WM_TIMER:
      window.OnTimer(static_cast<UINT>(wParam));
      break;
    case WM_MOUSEMOVE:
      window.OnMouseMove(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_LBUTTONDOWN:
      window.OnLButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_LBUTTONUP:
      window.OnLButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_LBUTTONDBLCLK:
      window.OnLButtonDblClk(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_RBUTTONDOWN:
      window.OnRButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_RBUTTONUP:
      window.OnRButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_RBUTTONDBLCLK:
      window.OnRButtonDblClk(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_MOUSEHOVER:
      window.OnMouseHover(static_cast<UINT>(wParam), static_cast<LONG>(lParam));
      break;
    case WM_MOUSELEAVE:
      window.OnMouseLeave(static_cast<UINT>(wParam), static_cast<LONG>(lParam));
      break;
    default:
      break;
  }
  return false;
}

}  // namespace Zelvo
