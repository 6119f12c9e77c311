// Showing, hiding, moving, sizing and stacking windows, with the messages each produces, and the
// coordinate queries.
#include <algorithm>
#include <cstring>

#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "platform/core/window_core.h"

namespace platform {

// Implements window geometry and visibility on top of the core records. SetWindowPosInternal is
// the one path that changes position, size, visibility and z-order; MoveWindow, SetWindowPos,
// ShowWindow, BringWindowToTop and minimise or maximise all reduce to it. It works in phases: it
// reads the record under the core lock, sends WM_WINDOWPOSCHANGING unlocked, applies the change
// under a fresh lock, and finally tells the backend, handles capture and activation and sends
// WM_WINDOWPOSCHANGED, again unlocked. A resize replaces the backing with a new bitmap holding the
// overlapping old pixels; for 100x50 growing to 120x40, 40 rows of 400 bytes are copied. Hit
// testing walks the top-level windows in z-order and descends into visible, enabled children.
void EnsureBacking(WindowRecord& w) {
  const int width = std::max<int>(1, w.rect.right - w.rect.left);
  const int height = std::max<int>(1, w.rect.bottom - w.rect.top);
  // Same size keeps the existing bitmap and its contents.
  if (w.backing && w.backing->width() == width && w.backing->height() == height) return;
  auto fresh = std::make_unique<Bitmap>(width, height);
  if (w.backing) {
    w.backing->Flush();
    const int rows = std::min(height, w.backing->height());
    const int bytes = std::min(width, w.backing->width()) * 4;
    for (int y = 0; y < rows; ++y) std::memcpy(fresh->row(y), w.backing->row(y), static_cast<size_t>(bytes));
    fresh->MarkDirty();
  }
  w.backing = std::move(fresh);
}

namespace {

// A window counts as hit unless it is layered through an UpdateLayeredWindow image only; then a
// pixel whose top (alpha) byte is zero misses, so clicks pass through its fully transparent parts.
// With SetLayeredWindowAttributes the whole rectangle hits.
bool ContainsLayeredPixel(const WindowRecord& w, POINT screenPoint, const RECT& screenRect) {
  if (!(w.exStyle & WS_EX_LAYERED) || w.layeredAttributes || !w.layeredPixels) return true;
  const int x = screenPoint.x - screenRect.left;
  const int y = screenPoint.y - screenRect.top;
  return (w.layeredPixels->PixelAt(x, y) >> 24) != 0;
}

// The caller must pass a known window, because w is not checked. Children run topmost first, so
// the first visible, enabled child containing the point wins and the search recurses into it.
// Hidden or disabled children are skipped, which leaves the point with the parent.
HWND DeepestChildLocked(HWND hwnd, POINT screenPoint) {
  WindowRecord* w = FindWindowLocked(hwnd);
  for (HWND child : w->children) {
    WindowRecord* c = FindWindowLocked(child);
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    RECT r = ScreenRectOfLocked(*c);
    if (screenPoint.x >= r.left && screenPoint.x < r.right && screenPoint.y >= r.top && screenPoint.y < r.bottom) {
      return DeepestChildLocked(child, screenPoint);
    }
  }
  return hwnd;
}

}  // namespace

HWND WindowFromPointLocked(POINT pt, bool forInput) {
  WindowCore& core = Core();
  for (HWND hwnd : core.topLevels) {
    WindowRecord* w = FindWindowLocked(hwnd);
    // Top-level windows are scanned topmost first; hidden, minimised and dying windows never
    // match.
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || w->destroying) continue;
    // For input, layered windows with WS_EX_TRANSPARENT let the point fall through to the window
    // beneath; WindowFromPoint passes false and still sees them.
    if (forInput && (w->exStyle & WS_EX_LAYERED) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
    RECT r = ScreenRectOfLocked(*w);
    if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) continue;
    if (!ContainsLayeredPixel(*w, pt, r)) continue;
    // The region is tested in window-relative coordinates.
    if (w->region && !PtInRegion(w->region, pt.x - r.left, pt.y - r.top)) continue;
    return DeepestChildLocked(hwnd, pt);
  }
  return nullptr;
}

HWND DeepestChildAtLocked(HWND topLevel, POINT pt) {
  // Unlike DeepestChildLocked, this checks that the top-level window exists.
  if (!FindWindowLocked(topLevel)) return nullptr;
  return DeepestChildLocked(topLevel, pt);
}

namespace {

// Children are restacked within their parent's list and top-level windows within core.topLevels;
// only top-level windows take the TOPMOST changes.
void RestackLocked(WindowRecord& w, HWND insertAfter) {
  WindowCore& core = Core();
  std::vector<HWND>* list = &core.topLevels;
  if (w.parent) list = &FindWindowLocked(w.parent)->children;
  if (!w.parent) {
    if (insertAfter == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  }
  // Removed first, so the insertion never duplicates the handle and insertAfter is located in the
  // list without this window.
  list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
  // The HWND_TOP position: the front for children and topmost windows; otherwise just past the
  // leading run of topmost windows. For example, [T1, T2, A] puts a plain window between T2 and A.
  auto bandStart = [&](bool topmost) {
    auto it = list->begin();
    if (w.parent || topmost) return it;
    while (it != list->end()) {
      WindowRecord* o = FindWindowLocked(*it);
      if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
    return it;
  };
  const bool topmost = !w.parent && (w.exStyle & WS_EX_TOPMOST);
  if (insertAfter == HWND_BOTTOM) {
    list->push_back(w.handle);
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST ||
             !FindWindowLocked(insertAfter)) {
    list->insert(bandStart(topmost), w.handle);
  } else {
    auto it = std::find(list->begin(), list->end(), insertAfter);
    // insertAfter names a window, but one in another list, so this also falls back to the top of
    // the band.
    if (it == list->end()) {
      list->insert(bandStart(topmost), w.handle);
    } else {
      // Placed directly below insertAfter, because the lists run topmost first.
      list->insert(it + 1, w.handle);
    }
  }
}

void InvalidateWholeLocked(WindowRecord& w) {
  // The client size is taken as the window size. A zero-width or zero-height window gets no
  // invalid area but is still marked for erase.
  w.invalid = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  w.invalidSet = w.invalid.right > 0 && w.invalid.bottom > 0;
  w.eraseNeeded = true;
  // Wakes the owning thread so a waiting message loop notices the new invalid area.
  WakeQueueLocked(*w.queue);
}

}  // namespace

// The state change of SetWindowPos; `fromDesktop` when the display already made it, so the
// backend is not told again.
BOOL SetWindowPosInternal(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags, bool fromDesktop) {
  WindowCore& core = Core();
  // The caller's request, with missing parts filled in from the current rectangle below so
  // WM_WINDOWPOSCHANGING handlers see complete values.
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  bool child;
  {
    // This first locked phase only reads, because the lock must be released before any message is
    // sent.
    LockedWindow w(hwnd);
    if (!w) return FALSE;
    child = w->parent != nullptr;
    if (flags & SWP_NOMOVE) {
      wp.x = w->rect.left;
      wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      wp.cx = w->rect.right - w->rect.left;
      wp.cy = w->rect.bottom - w->rect.top;
    }
    // A show or hide flag that would change nothing is cleared, so the later steps and both
    // messages report no change.
    if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) wp.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) wp.flags &= ~SWP_HIDEWINDOW;
  }
  wp.cx = std::max(wp.cx, 0);
  wp.cy = std::max(wp.cy, 0);
  // The handler may rewrite wp, and everything after uses its values. The window may even be
  // destroyed meanwhile, which is why the record is looked up again below.
  if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));

  bool moved = false, sized = false, showing = false, hiding = false, restacked = false;
  HWND stackBelow = nullptr;  // the window this one now lies directly under
  RECT screenRect{};
  NativeWindowHints hints;
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w) return FALSE;
    // A move keeps the size: moving 0,0-100,50 to x=10, y=20 gives 10,20-110,70. A size then sets
    // right and bottom from the new left and top.
    RECT next = w->rect;
    if (!(wp.flags & SWP_NOMOVE)) {
      next.right = wp.x + (next.right - next.left);
      next.bottom = wp.y + (next.bottom - next.top);
      next.left = wp.x;
      next.top = wp.y;
    }
    if (!(wp.flags & SWP_NOSIZE)) {
      next.right = next.left + std::max(wp.cx, 0);
      next.bottom = next.top + std::max(wp.cy, 0);
    }
    moved = next.left != w->rect.left || next.top != w->rect.top;
    sized = (next.right - next.left) != (w->rect.right - w->rect.left) ||
            (next.bottom - next.top) != (w->rect.bottom - w->rect.top);
    w->rect = next;
    // Only an existing backing is resized; a window without one is not given one here.
    if (sized && w->backing) EnsureBacking(*w);
    if ((wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
      w->style |= WS_VISIBLE;
      showing = true;
    }
    if ((wp.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
      w->style &= ~WS_VISIBLE;
      hiding = true;
    }
    if (!(wp.flags & SWP_NOZORDER)) {
      const DWORD before = w->exStyle;
      RestackLocked(*w, wp.hwndInsertAfter);
      restacked = true;
      if (before != w->exStyle) hints = HintsOfLocked(*w);
    }
    // Unless SWP_NOREDRAW is given, a show or any size change invalidates the whole client area
    // and requests an erase.
    if (!(wp.flags & SWP_NOREDRAW) && (showing || (sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW))) ||
                                      (sized && !w->backing))) {
      InvalidateWholeLocked(*w);
    } else if (sized && !(wp.flags & SWP_NOREDRAW)) {
      InvalidateWholeLocked(*w);
    }
    // These flags tell WM_WINDOWPOSCHANGED handlers which parts of the client area did not change.
    if (!moved) wp.flags |= SWP_NOCLIENTMOVE;
    if (!sized) wp.flags |= SWP_NOCLIENTSIZE;
    screenRect = ScreenRectOfLocked(*w);
    native = w->nativeCreated;
    if (native && restacked) hints = HintsOfLocked(*w);
    // Native stacking below a window happens only for a top-level placed after a natively created
    // top-level; pseudo handles such as HWND_TOP find no record.
    WindowRecord* above = restacked && !child ? FindWindowLocked(wp.hwndInsertAfter) : nullptr;
    if (above && above != w && above->nativeCreated && !above->parent) stackBelow = above->handle;
  }
  // Backend calls run outside the core lock, under backendLock. A change the display made itself
  // (fromDesktop) is not echoed back to it.
  if (native && !fromDesktop) {
    WithBackend([&](Backend& b) {
      if (restacked) b.SetNativeHints(hwnd, hints);
      if (moved || sized) b.MoveNativeWindow(hwnd, screenRect);
      if (showing) b.ShowNativeWindow(hwnd, true, !(wp.flags & SWP_NOACTIVATE));
      if (hiding) b.ShowNativeWindow(hwnd, false, false);
      // A plain restack that may activate also raises the native window.
      if (restacked && !showing && !hiding && !(wp.flags & SWP_NOACTIVATE)) b.RaiseNativeWindow(hwnd, false);
      if (stackBelow) b.StackNativeWindowBelow(hwnd, stackBelow);
      return 0;
    });
  }
  // The window is out of sight now; WM_WINDOWPOSCHANGED then finds the capture gone.
  if (hiding) ReleaseCaptureWithin(hwnd);
  // A shown, non-minimised top-level window that was not asked to stay inactive is activated,
  // except when it has WS_EX_NOACTIVATE.
  if (!child && !hiding && !(wp.flags & SWP_NOACTIVATE) && IsWindowVisible(hwnd) && !IsIconic(hwnd)) {
    DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    if (!(ex & WS_EX_NOACTIVATE)) ActivateWindow(hwnd, false);
  }
  // A window without a native counterpart is presented at once when it is shown.
  if (showing && !native) PresentWindowNow(hwnd, nullptr);
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (hiding) {
    // Hiding the active top-level window passes activation on; hiding a child re-presents its root
    // so the child vanishes from the image.
    if (!child && GetActiveWindow() == hwnd) ActivateOtherWindow(hwnd);
    if (child) PresentWindowNow(GetAncestor(hwnd, GA_ROOT), nullptr);
  }
  return TRUE;
}

namespace {

// Returns the earlier visibility. A call that matches the current minimised state changes nothing
// and only reports that visibility.
BOOL SetMinimized(HWND hwnd, bool minimize, bool activate, bool fromDesktop) {
  WindowCore& core = Core();
  bool wasVisible;
  bool native;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w) return FALSE;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    if (minimize == ((w->style & WS_MINIMIZE) != 0)) return wasVisible;
    if (minimize) {
      w->style |= WS_MINIMIZE;
    } else {
      w->style &= ~WS_MINIMIZE;
    }
    native = w->nativeCreated;
  }
  // A hidden window becomes visible through this change, so WM_SHOWWINDOW comes before the
  // SWP_SHOWWINDOW move.
  if (!wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
  if (native && !fromDesktop) {
    WithBackend([&](Backend& b) {
      b.SetNativeMinimized(hwnd, minimize);
      return 0;
    });
  }
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_STATECHANGED | SWP_SHOWWINDOW;
  // Minimising never activates, and restoring activates only when asked.
  if (minimize || !activate) flags |= SWP_NOACTIVATE;
  SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0, flags, fromDesktop);
  // An active window that was minimised hands activation to another window.
  if (minimize && GetActiveWindow() == hwnd) ActivateOtherWindow(hwnd);
  return wasVisible;
}

}  // namespace

// The display already changed the state, so the backend is not told again and nothing is
// activated.
void SetMinimizedFromDesktop(HWND hwnd, bool minimized) { SetMinimized(hwnd, minimized, false, true); }

}  // namespace platform

using namespace platform;

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // The NOCLIENT flags are stripped from the caller's flags, because SetWindowPosInternal sets
  // them from what actually changed.
  return SetWindowPosInternal(hwnd, insertAfter, x, y, cx, cy, flags & ~(SWP_NOCLIENTMOVE | SWP_NOCLIENTSIZE), false);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // Moves and sizes without restacking or activating; repaint FALSE becomes SWP_NOREDRAW.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  WindowCore& core = Core();
  bool wasVisible, child, minimized, maximized;
  {
    LockedWindow w(hwnd);
    if (!w) return FALSE;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    child = w->parent != nullptr;
    minimized = (w->style & WS_MINIMIZE) != 0;
    maximized = (w->style & WS_MAXIMIZE) != 0;
  }
  UINT swp = 0;
  // Children shown or restored through ShowWindow never activate or restack.
  const UINT childFlags = child ? (SWP_NOACTIVATE | SWP_NOZORDER) : 0;
  switch (cmdShow) {
    case SW_HIDE:
      // Hiding a hidden window sends no messages.
      if (!wasVisible) return FALSE;
      swp = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      return SetMinimized(hwnd, true, false, false);
    case SW_MAXIMIZE: {
      if (maximized && wasVisible) return TRUE;
      RECT work{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      {
        std::lock_guard<std::mutex> guard(core.lock);
        WindowRecord* w = FindWindowLocked(hwnd);
        // restoreRect is saved only when the window was not maximised, so a repeated maximise
        // keeps the normal rectangle.
        if (!maximized) w->restoreRect = w->rect;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      }
      if (!wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
      // Fills the work area: a work area of 0,0-1920,1040 gives x 0, y 0, cx 1920, cy 1040.
      SetWindowPosInternal(hwnd, HWND_TOP, work.left, work.top, work.right - work.left, work.bottom - work.top,
                           SWP_SHOWWINDOW | SWP_STATECHANGED | childFlags, false);
      return wasVisible;
    }
    case SW_SHOWNA:
      swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | (child ? SWP_NOZORDER : 0);
      break;
    case SW_SHOW:
      if (wasVisible) return TRUE;
      swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | childFlags;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
    default: {
      // SW_SHOWNOACTIVATE restores a minimised window without activating it and leaves a maximised
      // window maximised.
      const UINT extra = cmdShow == SW_SHOWNOACTIVATE ? (SWP_NOACTIVATE | SWP_NOZORDER) : 0;
      if (minimized) return SetMinimized(hwnd, false, !(extra & SWP_NOACTIVATE), false);
      if (maximized && cmdShow != SW_SHOWNOACTIVATE) {
        RECT r;
        {
          std::lock_guard<std::mutex> guard(core.lock);
          WindowRecord* w = FindWindowLocked(hwnd);
          w->style &= ~WS_MAXIMIZE;
          r = w->restoreRect;
        }
        if (!wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
        SetWindowPosInternal(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_SHOWWINDOW | SWP_STATECHANGED | childFlags | extra, false);
        return wasVisible;
      }
      if (wasVisible) return TRUE;
      swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | childFlags | extra;
      break;
    }
  }
  const bool show = cmdShow != SW_HIDE;
  // WM_SHOWWINDOW precedes the change; SW_SHOWNA sends it even when the window is already visible.
  if (show != wasVisible || cmdShow == SW_SHOWNA) SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window.
  if (!IsWindow(hwnd)) return wasVisible;
  SetWindowPosInternal(hwnd, HWND_TOP, 0, 0, 0, 0, swp, false);
  // Focus inside a hidden child moves to that child's parent.
  if (cmdShow == SW_HIDE && child) {
    HWND focus = GetFocus();
    if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(GetParent(hwnd));
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  // The desktop pseudo window always counts as visible.
  if (hwnd == kDesktopWindow) return TRUE;
  std::lock_guard<std::mutex> guard(Core().lock);
  return IsVisibleLocked(hwnd) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  return (w && (w->style & WS_MINIMIZE)) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  return (w && (w->style & WS_MAXIMIZE)) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hwnd == kDesktopWindow) {
    // The desktop reports the screen rectangle, refreshed from the backend before the core lock is
    // taken.
    RefreshScreenFromBackend();
    std::lock_guard<std::mutex> guard(Core().lock);
    *rect = Core().screen;
    return TRUE;
  }
  LockedWindow w(hwnd);
  if (!w) return FALSE;
  *rect = ScreenRectOfLocked(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return FALSE;
  *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  RECT r;
  if (!point || !GetWindowRect(hwnd, &r)) return FALSE;
  // The client origin is the window's screen top-left, with no frame offset.
  point->x += r.left;
  point->y += r.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  RECT r;
  if (!point || !GetWindowRect(hwnd, &r)) return FALSE;
  point->x -= r.left;
  point->y -= r.top;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT origin{0, 0};
  RECT r;
  int dx = 0, dy = 0;
  // Null or the desktop means screen coordinates. With `from` at 100,50 and `to` at 30,20, each
  // point gains 70,30.
  if (from && from != kDesktopWindow) {
    if (!GetWindowRect(from, &r)) return 0;
    dx += r.left;
    dy += r.top;
  }
  if (to && to != kDesktopWindow) {
    if (!GetWindowRect(to, &r)) return 0;
    dx -= r.left;
    dy -= r.top;
  }
  (void)origin;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(ERROR_SUCCESS);
  // dx is packed in the low word and dy in the high word. ERROR_SUCCESS is set so that a zero
  // offset can be told apart from a failure.
  return static_cast<int>(MAKELPARAM(dx, dy));
}

// Without SWP_NOACTIVATE, this also activates a visible top-level window.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND WindowFromPoint(POINT screenPoint) {
  std::lock_guard<std::mutex> guard(Core().lock);
  // Transparent layered windows are included here, unlike in input hit testing.
  return WindowFromPointLocked(screenPoint, false);
}

