// The default handling of messages, and the move loop of a caption drag.
#include <algorithm>
#include <cstring>

#include "platform/core/drag_drop.h"
#include "platform/core/window_api.h"
#include "platform/core/window_core.h"
#include "platform/gdi/gdi.h"

namespace platform {

namespace {

// WM_SETICON: keeps the icon on the window and shows the window's icons (the big one first) on
// its native window. The display gets copies, so an icon destroyed meanwhile cannot pull the
// pixels away; a stale icon handle simply gives no picture.
LRESULT SetIconOf(HWND hwnd, WPARAM which, HICON icon) {
  // Everything the backend needs is read under Core().lock and used after the block ends, so the
  // backend call below is made without that lock held.
  HICON old;
  HICON big;
  HICON small;
  bool native;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w) return 0;
    // ICON_BIG picks the big slot; any other wParam value replaces the small icon.
    HICON& slot = which == ICON_BIG ? w->iconBig : w->iconSmall;
    old = slot;
    slot = icon;
    big = w->iconBig;
    small = w->iconSmall;
    native = w->nativeCreated;
  }
  if (native) {
    std::vector<HICON> icons;
    if (big) icons.push_back(big);
    if (small && small != big) icons.push_back(small);
    std::vector<std::unique_ptr<Bitmap>> copies;
    for (HICON h : icons) {
      const Bitmap* pixels = GetIconBitmap(h);
      if (!pixels) continue;
      auto copy = std::make_unique<Bitmap>(pixels->width(), pixels->height());
      pixels->Flush();
      for (int y = 0; y < pixels->height(); ++y)
        std::memcpy(copy->row(y), pixels->row(y), static_cast<std::size_t>(pixels->width()) * 4);
      copy->MarkDirty();
      copies.push_back(std::move(copy));
    }
    std::vector<const Bitmap*> sizes;
    for (const auto& c : copies) sizes.push_back(c.get());
    WithBackend([&](Backend& b) {
      b.SetNativeIcon(hwnd, sizes);
      return 0;
    });
  }
  // The chosen slot's previous handle goes back to the caller; an unknown window gets 0 from the
  // early return.
  return reinterpret_cast<LRESULT>(old);
}

void SetTextOf(HWND hwnd, LPCWSTR text) {
  bool native;
  std::wstring title;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w) return;
    // A null text, or an integer resource id passed in pointer form, is stored as the empty
    // string.
    w->text = (text && !IS_INTRESOURCE(text)) ? text : L"";
    title = w->text;
    native = w->nativeCreated;
  }
  if (native) {
    WithBackend([&](Backend& b) {
      b.SetNativeTitle(hwnd, title);
      return 0;
    });
  }
}

LRESULT CopyTextOut(HWND hwnd, WPARAM capacity, LPWSTR buffer) {
  if (!buffer || capacity == 0) return 0;
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w) return 0;
  // At most capacity - 1 characters are copied, leaving room for the terminator: text "Hello" with
  // capacity 4 copies "Hel" and returns 3.
  const size_t n = std::min<size_t>(w->text.size(), capacity - 1);
  w->text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

WPARAM SizeKindOf(HWND hwnd) {
  if (IsIconic(hwnd)) return SIZE_MINIMIZED;
  if (IsZoomed(hwnd)) return SIZE_MAXIMIZED;
  return SIZE_RESTORED;
}

}  // namespace

// The window's new top-left is its starting top-left plus how far the pointer has moved: a start
// rectangle at (100, 50), a start point of (120, 60) and the pointer at (150, 80) give (130, 70).
void RunSystemMove(HWND hwnd, POINT screenPoint) {
  WindowCore& core = Core();
  auto queue = CurrentQueue();
  RECT start;
  if (!GetWindowRect(hwnd, &start)) return;
  // A hidden window is not moved: nothing would end the move, as its release goes elsewhere.
  if (!IsWindowVisible(hwnd)) return;
  SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  {
    std::lock_guard<std::mutex> guard(core.lock);
    core.move = SystemMoveState{true, false, hwnd, screenPoint, start};
    // If the left button is already up, the move is marked inactive at once, so the loop below can
    // end on its first pass.
    if (!(core.keyState[VK_LBUTTON] & 0x80)) core.move.active = false;  // released already
  }
  const bool byDesktop = WithBackend([&](Backend& b) { return b.BeginSystemMove(hwnd, screenPoint); });
  {
    std::lock_guard<std::mutex> guard(core.lock);
    core.move.byDesktop = byDesktop;
  }
  // Only a move the core drives takes the capture, and only such a move turns mouse input into
  // SetWindowPos below.
  if (!byDesktop) SetCapture(hwnd);
  for (;;) {
    // Messages sent from other threads are answered on every pass, so their senders are not held
    // up for the whole move.
    ProcessIncomingSends(*queue);
    POINT target{};
    bool moveNow = false;
    bool wait = false;
    QueuedMessage internal;
    bool haveInternal = false;
    int timeout = -1;
    {
      std::lock_guard<std::mutex> guard(core.lock);
      // The display's own notifications keep flowing, and those sent before the move ended
      // (the desktop's last move of the window) are handled before it ends.
      for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
        if (it->internal != InternalKind::None) {
          internal = *it;
          queue->posted.erase(it);
          haveInternal = true;
          break;
        }
      }
      // A move the core makes ends as well when the window loses the capture (hidden, disabled,
      // or taken by another window): its release would not come here.
      const bool captureLost = !core.move.byDesktop && core.capture != hwnd;
      if (!haveInternal && (!core.move.active || core.move.hwnd != hwnd || queue->quitPending || captureLost)) break;
      // Mouse input drives a move that the core makes itself.
      if (!haveInternal) {
        // Every input message is consumed during the move; all but raw mouse moves of a
        // core-driven move are dropped.
        if (!queue->input.empty()) {
          QueuedMessage m = queue->input.front();
          queue->input.pop_front();
          if (m.rawMouse && m.msg.message == WM_MOUSEMOVE && !core.move.byDesktop) {
            target = POINT{core.move.startRect.left + m.msg.pt.x - core.move.startPoint.x,
                           core.move.startRect.top + m.msg.pt.y - core.move.startPoint.y};
            moveNow = true;
          }
        } else {
          // waiting is set under the lock before the wait, and the timeout of 100 makes the exit
          // conditions be checked again even when nothing arrives.
          queue->waiting = true;
          wait = true;
          timeout = 100;
        }
      }
    }
    if (haveInternal) HandleInternalMessage(internal);
    if (moveNow) SetWindowPos(hwnd, nullptr, target.x, target.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (wait) WaitForQueue(*queue, timeout);
  }
  {
    std::lock_guard<std::mutex> guard(core.lock);
    // Only a move still recorded for this window is switched off, so a move begun meanwhile for
    // another window stays active.
    if (core.move.hwnd == hwnd) core.move.active = false;
  }
  if (!byDesktop && GetCapture() == hwnd) ReleaseCapture();
  // The window may have been destroyed during the loop, so WM_EXITSIZEMOVE goes only to a window
  // that still exists.
  if (IsWindow(hwnd)) SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace platform

using namespace platform;

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PLATFORM_DRAGDROP:
      platform::RunPendingDragDrop(hwnd);
      return 0;
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      if (cs) SetTextOf(hwnd, cs->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE:
      return 0;
    case WM_NCHITTEST: {
      RECT r;
      if (!GetWindowRect(hwnd, &r)) return HTNOWHERE;
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Every point inside the window rectangle counts as client area and every other point as
      // nowhere; no caption or border codes are reported here.
      return PtInRect(&r, pt) ? HTCLIENT : HTNOWHERE;
    }
    case WM_NCACTIVATE:
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE: {
      HWND parent = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
      if (parent) {
        LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
      HWND parent = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
      if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // Inside the client area the class cursor is used when the class has one; elsewhere the
      // arrow is set and FALSE is returned.
      if (static_cast<short>(LOWORD(lParam)) == HTCLIENT) {
        HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
        if (cursor) {
          SetCursor(cursor);
          return TRUE;
        }
        return FALSE;
      }
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off, so SC_MOVE + HTCAPTION, as sent for a caption press
      // below, reaches the SC_MOVE case.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          return SendMessageW(hwnd, WM_CLOSE, 0, 0);
        case SC_MOVE: {
          // The move follows the pointer from where it is now: callers often pass a client point.
          POINT start{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
          GetCursorPos(&start);
          RunSystemMove(hwnd, start);
          return 0;
        }
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    case WM_NCLBUTTONDOWN:
      if (wParam == static_cast<WPARAM>(HTCAPTION)) {
        // A caption press goes through WM_SYSCOMMAND instead of calling RunSystemMove directly, so
        // a window procedure can intercept the move.
        return SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam is the context code, set while Alt is held; the close is posted to the
      // root window so that it runs after this key has been handled.
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        PostMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SETTEXT:
      SetTextOf(hwnd, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return CopyTextOut(hwnd, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> guard(Core().lock);
      WindowRecord* w = FindWindowLocked(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
      // Sizes are clamped only when the size changes, on a window that has a thick frame or is
      // neither popup nor child, and that is neither minimized nor maximized.
      if (wp && !(wp->flags & SWP_NOSIZE) && ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) &&
          !(style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        MINMAXINFO info = DefaultMinMaxInfo();
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        // The minimum is applied last, so it wins over a smaller maximum: a cx of 50 with track
        // sizes from 100 to 800 becomes 100.
        wp->cx = std::max<int>(std::min<int>(wp->cx, info.ptMaxTrackSize.x), info.ptMinTrackSize.x);
        wp->cy = std::max<int>(std::min<int>(wp->cy, info.ptMaxTrackSize.y), info.ptMinTrackSize.y);
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      RECT r;
      {
        std::lock_guard<std::mutex> guard(Core().lock);
        WindowRecord* w = FindWindowLocked(hwnd);
        if (!w) return 0;
        r = w->rect;
      }
      if (!(wp->flags & SWP_NOCLIENTMOVE)) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
      // A state change sends WM_SIZE even when the size itself is unchanged; a minimized window
      // reports a size of 0.
      if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_STATECHANGED)) {
        const WPARAM kind = SizeKindOf(hwnd);
        const LPARAM size = kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(r.right - r.left, r.bottom - r.top);
        SendMessageW(hwnd, WM_SIZE, kind, size);
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_SETICON:
      return SetIconOf(hwnd, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON: {
      std::lock_guard<std::mutex> guard(Core().lock);
      WindowRecord* w = FindWindowLocked(hwnd);
      if (!w) return 0;
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    }
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      HWND parent = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
      // Wheel messages climb to the parent of a child window; a top-level window ends the chain
      // with 0.
      return parent ? SendMessageW(parent, msg, wParam, lParam) : 0;
    }
    default:
      return 0;
  }
}
