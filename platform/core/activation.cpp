// Activation and the foreground window, keyboard focus, enabling, mouse capture and mouse
// tracking (WM_MOUSELEAVE, WM_MOUSEHOVER).
#include <algorithm>
#include <cstdlib>

#include "platform/core/window_api.h"
#include "platform/core/window_core.h"

namespace platform {

namespace {

// Collects the top-level handles whose record belongs to `threadId`, in `core.topLevels` order.
// Handles without a record are skipped. Callers hold `core.lock`.
std::vector<HWND> TopLevelsOfThreadLocked(DWORD threadId) {
  std::vector<HWND> result;
  for (HWND hwnd : Core().topLevels) {
    WindowRecord* w = FindWindowLocked(hwnd);
    if (w && w->threadId == threadId) result.push_back(hwnd);
  }
  return result;
}

// Walks from `hwnd` up through parent links. It is true when `ancestor` is `hwnd` itself or any
// window above it, and stops at a record with no parent or a parent without a record.
bool IsWithinLocked(HWND ancestor, HWND hwnd) {
  for (WindowRecord* w = FindWindowLocked(hwnd); w; w = FindWindowLocked(w->parent)) {
    if (w->handle == ancestor) return true;
    if (!w->parent) break;
  }
  return false;
}

// The low word is the WA_* state and the high word is 1 when the window is minimized, as
// WM_ACTIVATE expects.
WPARAM ActivateParam(WORD state, HWND hwnd) {
  return MAKEWPARAM(state, IsIconic(hwnd) ? 1 : 0);
}

}  // namespace

// Decides everything under `core.lock`, then sends the messages after releasing it, since handlers
// may call back into functions that take the same non-recursive lock (GetFocus, for one). Each
// message target is re-checked with IsWindow, because earlier handlers may destroy it.
void ActivateWindow(HWND hwnd, bool byMouse) {
  WindowCore& core = Core();
  HWND old = nullptr;
  HWND otherThreadActive = nullptr;
  HWND otherThreadFocus = nullptr;
  DWORD oldThread = 0, newThread = 0;
  std::vector<HWND> oldApp, newApp;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    // Activating a child activates its top-level window.
    hwnd = TopLevelOfLocked(hwnd);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w || w->destroying) return;
    newThread = w->threadId;
    ThreadQueue& q = *w->queue;
    old = q.active;
    WindowRecord* f = FindWindowLocked(core.foreground);
    oldThread = f ? f->threadId : 0;
    core.foreground = hwnd;
    // The foreground is set before this return, so activating the already active window still
    // makes it the foreground, without sending any message.
    if (old == hwnd) return;
    q.active = hwnd;
    // On a thread switch, the previous foreground thread loses its active and focus windows. The
    // lists for WM_ACTIVATEAPP are taken now, under the lock. With no foreground record,
    // `oldThread` stays 0 and only `newApp` is filled.
    if (oldThread != newThread) {
      if (f) {
        ThreadQueue& fq = *f->queue;
        otherThreadActive = fq.active;
        otherThreadFocus = fq.focus;
        fq.active = nullptr;
        fq.focus = nullptr;
        oldApp = TopLevelsOfThreadLocked(oldThread);
      }
      newApp = TopLevelsOfThreadLocked(newThread);
    }
  }
  if (old && IsWindow(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    // The lParam names the window gaining activation.
    SendMessageW(old, WM_ACTIVATE, ActivateParam(WA_INACTIVE, old), reinterpret_cast<LPARAM>(hwnd));
  }
  if (otherThreadActive && IsWindow(otherThreadActive)) {
    SendMessageW(otherThreadActive, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(otherThreadActive, WM_ACTIVATE, ActivateParam(WA_INACTIVE, otherThreadActive),
                 reinterpret_cast<LPARAM>(hwnd));
  }
  for (HWND a : oldApp) {
    // The lParam of WM_ACTIVATEAPP is the other side's thread: `newThread` for leavers,
    // `oldThread` for arrivals (0 when there was no foreground record).
    if (IsWindow(a)) SendMessageW(a, WM_ACTIVATEAPP, FALSE, static_cast<LPARAM>(newThread));
  }
  if (otherThreadFocus && IsWindow(otherThreadFocus)) SendMessageW(otherThreadFocus, WM_KILLFOCUS, 0, 0);
  for (HWND a : newApp) {
    if (IsWindow(a)) SendMessageW(a, WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(oldThread));
  }
  // The handlers above may have destroyed the window being activated.
  if (!IsWindow(hwnd)) return;
  SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessageW(hwnd, WM_ACTIVATE, ActivateParam(byMouse ? WA_CLICKACTIVE : WA_ACTIVE, hwnd),
               reinterpret_cast<LPARAM>(old));
}

namespace {

// Takes the activation away from `leaving` without giving it to another window.
void Deactivate(HWND leaving) {
  WindowCore& core = Core();
  HWND focus = nullptr;
  std::vector<HWND> app;
  DWORD threadId = 0;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    WindowRecord* w = FindWindowLocked(leaving);
    if (!w) return;
    ThreadQueue& q = *w->queue;
    // Nothing happens unless `leaving` is really its thread's active window.
    if (q.active != leaving) return;
    q.active = nullptr;
    threadId = w->threadId;
    // The application-level deactivation happens only when `leaving` was also the foreground.
    if (core.foreground == leaving) {
      core.foreground = nullptr;
      app = TopLevelsOfThreadLocked(threadId);
    }
    // Focus is cleared only when it lies in `leaving`'s tree; focus elsewhere stays.
    if (q.focus && IsWithinLocked(leaving, q.focus)) {
      focus = q.focus;
      q.focus = nullptr;
    }
  }
  // The lParam is 0 because no window gains the activation.
  SendMessageW(leaving, WM_NCACTIVATE, FALSE, 0);
  SendMessageW(leaving, WM_ACTIVATE, ActivateParam(WA_INACTIVE, leaving), 0);
  for (HWND a : app) {
    if (IsWindow(a)) SendMessageW(a, WM_ACTIVATEAPP, FALSE, 0);
  }
  if (focus && IsWindow(focus)) SendMessageW(focus, WM_KILLFOCUS, 0, 0);
}

// Rejects `leaving` itself, a dying, hidden, disabled or minimized window, no-activate windows,
// topmost tool windows and click-through layered windows. It also rejects a window whose direct
// owner is `leaving`, so a popup of the leaving window cannot inherit the activation.
bool CanTakeActivationLocked(const WindowRecord& w, HWND leaving) {
  if (w.handle == leaving || w.destroying || !(w.style & WS_VISIBLE) || (w.style & (WS_DISABLED | WS_MINIMIZE))) {
    return false;
  }
  if (w.exStyle & WS_EX_NOACTIVATE) return false;
  if ((w.exStyle & WS_EX_TOOLWINDOW) && (w.exStyle & WS_EX_TOPMOST)) return false;
  if ((w.exStyle & WS_EX_LAYERED) && (w.exStyle & WS_EX_TRANSPARENT)) return false;
  return w.owner != leaving;
}

}  // namespace

void ActivateOtherWindow(HWND leaving) {
  WindowCore& core = Core();
  HWND candidate = nullptr;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    WindowRecord* w = FindWindowLocked(leaving);
    if (!w) return;
    // The owner is preferred. When it fails the test, the first qualifying top-level of the same
    // thread in `core.topLevels` order is taken. With no candidate, the window is simply
    // deactivated.
    if (WindowRecord* owner = FindWindowLocked(w->owner); owner && CanTakeActivationLocked(*owner, leaving)) {
      candidate = owner->handle;
    } else {
      for (HWND hwnd : core.topLevels) {
        WindowRecord* o = FindWindowLocked(hwnd);
        if (o && o->threadId == w->threadId && CanTakeActivationLocked(*o, leaving)) {
          candidate = hwnd;
          break;
        }
      }
    }
  }
  if (candidate) {
    ActivateWindow(candidate, false);
    // The desktop's focus follows, or keys would still go nowhere.
    bool native = false;
    {
      // Checked again under the lock, because activation handlers ran unlocked and may have
      // destroyed the candidate or moved the activation. The native raise happens only if it is
      // still active and has a native window.
      std::lock_guard<std::mutex> guard(core.lock);
      WindowRecord* c = FindWindowLocked(candidate);
      native = c && c->nativeCreated && c->queue->active == candidate;
    }
    if (native) {
      WithBackend([&](Backend& b) {
        b.RaiseNativeWindow(candidate, true);
        return 0;
      });
    }
  } else {
    Deactivate(leaving);
  }
}

// The high bit 0x80 of a `keyState` entry means down. For example, the left button with Shift held
// gives MK_LBUTTON|MK_SHIFT.
WPARAM MouseKeyFlagsLocked() {
  const BYTE* k = Core().keyState;
  WPARAM flags = 0;
  if (k[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

// While a capture is set, pointer messages belong to the capture window wherever the cursor is.
HWND PointerWindowLocked() {
  WindowCore& core = Core();
  if (core.capture) return core.capture;
  return WindowFromPointLocked(core.cursorPos, true);
}

// For each thread queue with a tracked window: when the pointer window differs, WM_MOUSELEAVE is
// posted if requested and tracking ends for both kinds. Otherwise hover timing restarts once the
// cursor moves more than 2 pixels on either axis. With the origin at (100,100), (103,100) restarts
// the timer, while (102,101) keeps counting.
void UpdateTrackingLocked() {
  WindowCore& core = Core();
  const HWND under = PointerWindowLocked();
  const POINT pt = core.cursorPos;
  for (auto& entry : core.queues) {
    ThreadQueue& q = *entry.second;
    if (!q.trackWindow) continue;
    if (q.trackWindow != under) {
      if (q.trackFlags & TME_LEAVE) {
        QueuedMessage m;
        m.msg = MSG{q.trackWindow, WM_MOUSELEAVE, 0, 0, NowMs(), pt};
        PostLocked(q, m, false);
      }
      q.trackWindow = nullptr;
      q.trackFlags = 0;
      continue;
    }
    if ((q.trackFlags & TME_HOVER) &&
        (std::abs(pt.x - q.hoverOrigin.x) > 2 || std::abs(pt.y - q.hoverOrigin.y) > 2)) {
      q.hoverOrigin = pt;
      q.hoverDue = Clock::now() + std::chrono::milliseconds(q.hoverTime);
      // Wakes the queue so a waiting thread picks up the new hover deadline.
      WakeQueueLocked(q);
    }
  }
}

// Hover fires once: TME_HOVER is cleared when due, and tracking ends if no leave request remains.
// The message's lParam is the cursor relative to the window's screen rectangle's left and top.
bool HoverDueLocked(ThreadQueue& q, MSG* out) {
  if (!q.trackWindow || !(q.trackFlags & TME_HOVER) || Clock::now() < q.hoverDue) return false;
  const HWND hwnd = q.trackWindow;
  q.trackFlags &= ~TME_HOVER;
  if (!q.trackFlags) q.trackWindow = nullptr;
  // The flags are already cleared at this point, so a hover that falls due while the pointer is
  // elsewhere is dropped, not retried.
  if (PointerWindowLocked() != hwnd) return false;
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w) return false;
  const RECT r = ScreenRectOfLocked(*w);
  const POINT pt = Core().cursorPos;
  *out = MSG{hwnd, WM_MOUSEHOVER, MouseKeyFlagsLocked(), MAKELPARAM(pt.x - r.left, pt.y - r.top), NowMs(), pt};
  return true;
}

}  // namespace platform

using namespace platform;

// The window must belong to the calling thread, else the result is null. A null `hwnd` deactivates
// the current active window. The previous active window is returned in both cases.
HWND SetActiveWindow(HWND hwnd) {
  auto queue = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    old = queue->active;
    if (hwnd) {
      if (!FindWindowOrFailLocked(hwnd, [&](const WindowRecord& w) { return w.threadId == queue->threadId; }))
        return nullptr;
      hwnd = TopLevelOfLocked(hwnd);
    }
  }
  if (!hwnd) {
    if (old) Deactivate(old);
    return old;
  }
  ActivateWindow(hwnd, false);
  WithBackend([&](Backend& b) {
    b.RaiseNativeWindow(hwnd, true);
    return 0;
  });
  return old;
}

HWND GetActiveWindow() {
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(Core().lock);
  return queue->active;
}

// Accepts a window of any thread. It is FALSE only when the top-level has no record.
BOOL SetForegroundWindow(HWND hwnd) {
  HWND top;
  bool native;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    top = TopLevelOfLocked(hwnd);
    WindowRecord* w = FindWindowLocked(top);
    if (!w) return FALSE;
    native = w->nativeCreated;
  }
  ActivateWindow(top, false);
  if (native) {
    WithBackend([&](Backend& b) {
      b.RaiseNativeWindow(top, true);
      return 0;
    });
  }
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard<std::mutex> guard(Core().lock);
  return Core().foreground;
}

// Both accept anything and do nothing.
BOOL AllowSetForegroundWindow(DWORD) { return TRUE; }
BOOL AttachThreadInput(DWORD, DWORD, BOOL) { return TRUE; }

// The window must belong to the calling thread. Its top-level is activated first when it isn't
// active, and activation handlers may destroy `hwnd`. A null `hwnd` clears the focus.
HWND SetFocus(HWND hwnd) {
  auto queue = CurrentQueue();
  HWND top = nullptr;
  bool needActivation = false;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    if (hwnd) {
      if (!FindWindowOrFailLocked(hwnd, [&](const WindowRecord& w) { return w.threadId == queue->threadId; }))
        return nullptr;
      top = TopLevelOfLocked(hwnd);
      needActivation = queue->active != top;
    }
  }
  if (needActivation) {
    ActivateWindow(top, false);
    if (!IsWindow(hwnd)) return nullptr;
  }
  HWND old;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    old = queue->focus;
    // Setting the same focus again sends no message.
    if (old == hwnd) return old;
    queue->focus = hwnd;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; WM_SETFOCUS is then skipped.
  if (hwnd && GetFocus() == hwnd && IsWindow(hwnd)) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(Core().lock);
  return queue->focus;
}

// Returns the previous state: TRUE when the window was disabled. Messages are sent only on a real
// change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled;
  {
    LockedWindow w(hwnd);
    if (!w) return FALSE;
    wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
  }
  if (enable && wasDisabled) {
    SendMessageW(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Disabling cancels modes, drops focus held in the window's subtree and releases capture
    // inside it, before WM_ENABLE FALSE.
    SendMessageW(hwnd, WM_CANCELMODE, 0, 0);
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    // Also when the window procedure kept WM_CANCELMODE from the default handling.
    ReleaseCaptureWithin(hwnd);
    SendMessageW(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

// The capture is one value for the whole core. The old capture is returned only when it belonged
// to the calling thread, and tracking is re-evaluated because the pointer window becomes `hwnd`.
HWND SetCapture(HWND hwnd) {
  WindowCore& core = Core();
  HWND old, top;
  bool oldOwn = false;
  {
    LockedWindow w(hwnd);
    if (!w) return nullptr;
    old = core.capture;
    if (WindowRecord* o = FindWindowLocked(old)) oldOwn = o->threadId == CurrentThreadId();
    core.capture = hwnd;
    top = TopLevelOfLocked(hwnd);
    UpdateTrackingLocked();
  }
  if (old && old != hwnd && IsWindow(old)) {
    SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  WithBackend([&](Backend& b) {
    // The backend only knows top-level windows, so the grab goes to the top-level.
    b.GrabPointer(top);
    return 0;
  });
  return oldOwn ? old : nullptr;
}

namespace platform {

namespace {

// Tells the window that held the capture, then lets the display's pointer grab go.
void AnnounceCaptureEnded(HWND old) {
  if (IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  WithBackend([&](Backend& b) {
    b.GrabPointer(nullptr);
    return 0;
  });
}

}  // namespace

void ReleaseCaptureWithin(HWND hwnd) {
  WindowCore& core = Core();
  HWND old;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    old = core.capture;
    // Acts only when the capture is `hwnd` or lies below it.
    if (!old || !IsWithinLocked(hwnd, old)) return;
    core.capture = nullptr;
    UpdateTrackingLocked();
  }
  AnnounceCaptureEnded(old);
}

}  // namespace platform

BOOL ReleaseCapture() {
  WindowCore& core = Core();
  HWND old;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    old = core.capture;
    // It is TRUE even when there was no capture.
    if (!old) return TRUE;
    core.capture = nullptr;
    UpdateTrackingLocked();
  }
  AnnounceCaptureEnded(old);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(Core().capture);
  // Another thread's capture reads as null.
  return (w && w->threadId == CurrentThreadId()) ? w->handle : nullptr;
}

// A query reports the current state. A cancel removes the given kinds. If the pointer is not over
// `hwndTrack`, a requested leave is posted at once and nothing is tracked. Tracking a new window
// replaces the previous one without a leave, and HOVER_DEFAULT means 400 ms.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto queue = CurrentQueue();
  ThreadQueue& q = *queue;
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  if (tme->dwFlags & TME_QUERY) {
    if (q.trackWindow) {
      tme->dwFlags = q.trackFlags;
      tme->hwndTrack = q.trackWindow;
      tme->dwHoverTime = q.hoverTime;
    } else {
      tme->dwFlags = 0;
      tme->hwndTrack = nullptr;
      tme->dwHoverTime = 0;
    }
    return TRUE;
  }
  // Unlike the query, every other request needs a window of the calling thread.
  if (!FindWindowOrFailLocked(tme->hwndTrack, [&](const WindowRecord& w) { return w.threadId == q.threadId; }))
    return FALSE;
  const DWORD kinds = tme->dwFlags & (TME_HOVER | TME_LEAVE);
  if (tme->dwFlags & TME_CANCEL) {
    if (q.trackWindow == tme->hwndTrack) {
      q.trackFlags &= ~kinds;
      if (!q.trackFlags) q.trackWindow = nullptr;
    }
    return TRUE;
  }
  if (PointerWindowLocked() != tme->hwndTrack) {
    if (kinds & TME_LEAVE) {
      QueuedMessage m;
      m.msg = MSG{tme->hwndTrack, WM_MOUSELEAVE, 0, 0, NowMs(), core.cursorPos};
      PostLocked(q, m, false);
    }
    return TRUE;
  }
  if (q.trackWindow != tme->hwndTrack) {
    q.trackWindow = tme->hwndTrack;
    q.trackFlags = 0;
  }
  q.trackFlags |= kinds;
  if (kinds & TME_HOVER) {
    q.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
    q.hoverOrigin = core.cursorPos;
    q.hoverDue = Clock::now() + std::chrono::milliseconds(q.hoverTime);
  }
  return TRUE;
}
