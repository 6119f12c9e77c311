// The window tree: creation and destruction sequences, parents and owners, relations, window
// longs, properties and text.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/base/report.h"
#include "platform/core/window_api.h"
#include "platform/core/window_core.h"
#include "platform/gdi/gdi.h"

namespace platform {

// Callers must already hold core.lock. A null handle and an unknown handle both give null, and
// neither sets a last error.
WindowRecord* FindWindowLocked(HWND hwnd) {
  if (!hwnd) return nullptr;
  WindowCore& core = Core();
  auto it = core.windows.find(hwnd);
  return it == core.windows.end() ? nullptr : it->second.get();
}

// The predicate accepts any record, so only whether the handle is registered decides the result.
WindowRecord* FindWindowOrFailLocked(HWND hwnd) {
  return FindWindowOrFailLocked(hwnd, [](const WindowRecord&) { return true; });
}

// Follows parent links only, never owners, up to the window that has no parent. For a child C of B
// of top-level A, the result is A. The result is null if hwnd is unknown or a parent in the chain
// is no longer registered.
HWND TopLevelOfLocked(HWND hwnd) {
  WindowRecord* w = FindWindowLocked(hwnd);
  while (w && w->parent) {
    hwnd = w->parent;
    w = FindWindowLocked(hwnd);
  }
  return w ? hwnd : nullptr;
}

// A window's rect is relative to its parent. The recursion adds each ancestor's left and top to
// both edges, so the size is unchanged. Example: a parent at screen (100,50) and a child rect
// (10,10,30,20) give (110,60,130,70). If the parent record is missing, the rect stays
// parent-relative.
RECT ScreenRectOfLocked(const WindowRecord& w) {
  RECT r = w.rect;
  if (w.parent) {
    if (WindowRecord* p = FindWindowLocked(w.parent)) {
      RECT pr = ScreenRectOfLocked(*p);
      r.left += pr.left;
      r.right += pr.left;
      r.top += pr.top;
      r.bottom += pr.top;
    }
  }
  return r;
}

// Visible only if the window and every ancestor carry WS_VISIBLE. A parent link to an unregistered
// window counts as hidden.
bool IsVisibleLocked(HWND hwnd) {
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w) return false;
  for (;;) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
    w = FindWindowLocked(w->parent);
    if (!w) return false;
  }
}

// Derives backend hints from styles. Borderless means the WS_CAPTION bits are not all set and
// there is no thick frame. Popup needs WS_POPUP, WS_EX_TOOLWINDOW, and topmost or no-activate all
// at once. Click-through needs both layered and transparent.
NativeWindowHints HintsOfLocked(const WindowRecord& w) {
  NativeWindowHints h;
  h.topmost = (w.exStyle & WS_EX_TOPMOST) != 0;
  h.toolWindow = (w.exStyle & WS_EX_TOOLWINDOW) != 0;
  h.borderless = (w.style & WS_CAPTION) != WS_CAPTION && !(w.style & WS_THICKFRAME);
  h.popup = (w.style & WS_POPUP) && (w.exStyle & WS_EX_TOOLWINDOW) && (w.exStyle & (WS_EX_TOPMOST | WS_EX_NOACTIVATE));
  h.layered = (w.exStyle & WS_EX_LAYERED) != 0;
  h.noActivate = (w.exStyle & WS_EX_NOACTIVATE) != 0;
  h.clickThrough = (w.exStyle & WS_EX_LAYERED) && (w.exStyle & WS_EX_TRANSPARENT);
  h.owner = w.owner;
  h.style = w.style;
  h.exStyle = w.exStyle;
  return h;
}

namespace {

// Erase-remove drops every occurrence of hwnd and does nothing when it is absent.
void EraseFrom(std::vector<HWND>& list, HWND hwnd) { list.erase(std::remove(list.begin(), list.end(), hwnd), list.end()); }

// Puts a top-level window at the top of its band (topmost windows stay above the others).
void InsertTopLevelLocked(HWND hwnd, bool topmost) {
  // The front of topLevels is the top of the z-order. It is erased first so a re-insert never
  // duplicates. A topmost window goes to the very front. Otherwise the loop skips the leading run
  // of topmost entries and stops at the first non-topmost or unregistered one. Example: inserting
  // non-topmost N2 into [T1,T2,N1] gives [T1,T2,N2,N1].
  WindowCore& core = Core();
  EraseFrom(core.topLevels, hwnd);
  auto it = core.topLevels.begin();
  if (!topmost) {
    while (it != core.topLevels.end()) {
      WindowRecord* o = FindWindowLocked(*it);
      if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
  }
  core.topLevels.insert(it, hwnd);
}

// Sends WM_DESTROY parent-first, then recurses into the children. It stops quietly if the window
// is already gone.
void SendDestroyTree(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  {
    WindowCore& core = Core();
    std::lock_guard<std::mutex> guard(core.lock);
    auto queue = FindWindowLocked(hwnd)->queue;
    if (queue->caretWindow == hwnd) queue->caretWindow = nullptr;
  }
  // Before any WM_DESTROY of the tree, also when a window inside it holds the capture.
  ReleaseCaptureWithin(hwnd);
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  // Children are read after WM_DESTROY because the handler may change them. They are copied so the
  // lock is not held while messages are sent.
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    if (WindowRecord* w = FindWindowLocked(hwnd)) children = w->children;
  }
  for (HWND child : children) SendDestroyTree(child);
}

// Post-order: every child gets WM_NCDESTROY before its parent. The ncDestroyed flag, set under the
// lock, ensures a window is handled once even if reached twice.
void NcDestroyTree(HWND hwnd) {
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w || w->ncDestroyed) return;
    w->ncDestroyed = true;
    children = w->children;
  }
  for (HWND child : children) NcDestroyTree(child);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  // The record is forgotten only after WM_NCDESTROY, so the handler can still query the window.
  ForgetWindow(hwnd);
}

}  // namespace

// Unlinks the window from every core list under the lock. The moved-out record keeps it alive
// until the end of this function. The region and native window are released after the lock is
// dropped. Calling it for an unknown handle does nothing.
void ForgetWindow(HWND hwnd) {
  WindowCore& core = Core();
  std::unique_ptr<WindowRecord> record;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    auto it = core.windows.find(hwnd);
    if (it == core.windows.end()) return;
    record = std::move(it->second);
    core.windows.erase(it);
    if (record->parent) {
      if (WindowRecord* p = FindWindowLocked(record->parent)) EraseFrom(p->children, hwnd);
    }
    // Children keep their records but lose their parent link. They are not added to topLevels
    // here.
    for (HWND child : record->children) {
      if (WindowRecord* c = FindWindowLocked(child)) c->parent = nullptr;
    }
    EraseFrom(core.topLevels, hwnd);
    ThreadQueue& q = *record->queue;
    EraseFrom(q.windows, hwnd);
    auto& timers = q.timers;
    // Every timer registered for this window on its thread's queue is dropped.
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const TimerRecord& t) { return t.hwnd == hwnd; }),
                 timers.end());
    if (q.active == hwnd) q.active = nullptr;
    if (q.focus == hwnd) q.focus = nullptr;
    if (q.trackWindow == hwnd) {
      q.trackWindow = nullptr;
      q.trackFlags = 0;
    }
    if (q.caretWindow == hwnd) q.caretWindow = nullptr;
    if (q.lastClickWindow == hwnd) q.lastClickWindow = nullptr;
    if (core.foreground == hwnd) core.foreground = nullptr;
    if (core.capture == hwnd) core.capture = nullptr;
    // A move in progress on this window is cancelled by clearing its active flag.
    if (core.move.hwnd == hwnd) core.move.active = false;
    // Every window owned by this one loses its owner. This is a linear scan over all windows.
    for (auto& entry : core.windows) {
      if (entry.second->owner == hwnd) entry.second->owner = nullptr;
    }
    // Balances the ++cls->windows done in CreateWindowExW.
    if (record->cls) --record->cls->windows;
  }
  if (record->region) DeleteObject(record->region);
  if (record->nativeCreated) {
    WithBackend([&](Backend& b) {
      b.DestroyNativeWindow(hwnd);
      return 0;
    });
  }
}

}  // namespace platform

using namespace platform;

// Validates and registers the record under one lock. It then creates the native window for
// top-levels, then sends WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE
// and WM_PARENTNOTIFY, and finally shows the window. Each handler may destroy the window, which is
// why IsWindow is checked repeatedly.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto queue = CurrentQueue();
  WindowCore& core = Core();
  if (parent == kDesktopWindow) parent = nullptr;
  const bool child = (style & WS_CHILD) != 0;
  HWND hwnd = nullptr;
  RECT rect{};
  NativeWindowInfo native;
  bool needNative = false;
  UINT classStyle = 0;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    ClassRecord* cls = FindClassLocked(className, instance);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // A child needs a registered parent. A null parent fails with ERROR_TLW_WITH_WSCHILD; an
    // unknown parent fails with ERROR_INVALID_WINDOW_HANDLE.
    if (child && !FindWindowLocked(parent)) {
      SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    // For a non-child, parent names the owner, and an unregistered one makes creation fail.
    if (!child && parent && !FindWindowOrFailLocked(parent)) return nullptr;
    // Only x is tested, so the y argument is ignored here. Defaults are (100,100) for top-levels
    // and (0,0) for children.
    if (x == CW_USEDEFAULT) {
      x = child ? 0 : 100;
      y = child ? 0 : 100;
    }
    // Likewise, only width is tested, and height is replaced as well.
    if (width == CW_USEDEFAULT) {
      width = 640;
      height = 480;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    auto w = std::make_unique<WindowRecord>();
    // Handles are counter values stepped by 4, not addresses.
    hwnd = reinterpret_cast<HWND>(core.nextHandle);
    core.nextHandle += 4;
    w->handle = hwnd;
    w->cls = cls;
    w->proc = cls->proc;
    w->queue = queue;
    w->threadId = queue->threadId;
    w->instance = instance;
    // WS_VISIBLE is stripped so the window becomes visible only through ShowWindow at the end,
    // after the creation messages. cs still carries the caller's original style.
    w->style = style & ~WS_VISIBLE;
    // Overlapped windows (neither child nor popup) always get a caption and clip-siblings.
    if (!child && !(style & WS_POPUP)) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    w->exStyle = exStyle;
    w->rect = RECT{x, y, x + width, y + height};
    w->extraBytes.assign(static_cast<size_t>(cls->wndExtra), 0);
    if (child) {
      w->parent = parent;
      // For a child, the menu argument is its control id.
      w->id = reinterpret_cast<LONG_PTR>(menu);
      // A new child goes to the front of its parent's children, the top of its siblings, which is
      // what GW_CHILD returns.
      FindWindowLocked(parent)->children.insert(FindWindowLocked(parent)->children.begin(), hwnd);
    } else {
      // The owner is the top-level of the given window, so passing a child as owner resolves to
      // its root.
      w->owner = parent ? TopLevelOfLocked(parent) : nullptr;
    }
    ++cls->windows;
    classStyle = cls->style;
    rect = w->rect;
    if (!child) {
      needNative = true;
      native.rect = rect;
      // A null or integer-resource name gives an empty native title.
      native.title = windowName && !IS_INTRESOURCE(windowName) ? windowName : L"";
      native.hints = HintsOfLocked(*w);
    }
    queue->windows.push_back(hwnd);
    core.windows.emplace(hwnd, std::move(w));
    if (!child) InsertTopLevelLocked(hwnd, (exStyle & WS_EX_TOPMOST) != 0);
  }
  (void)classStyle;
  if (needNative) {
    // Runs outside the lock. On failure, ForgetWindow undoes the registration, including the class
    // count.
    bool ok = WithBackend([&](Backend& b) { return b.CreateNativeWindow(hwnd, native); });
    if (!ok) {
      ReportSystemFailure("the display refused to create a window");
      ForgetWindow(hwnd);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    std::lock_guard<std::mutex> guard(core.lock);
    FindWindowLocked(hwnd)->nativeCreated = true;
  }

  // Aggregate order follows CREATESTRUCTW: params, instance, menu, parent, cy, cx, y, x, style,
  // name, class, exStyle.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName, className,
                   exStyle};
  // Min/max tracking applies only to resizable windows or overlapped ones.
  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO info = DefaultMinMaxInfo();
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The upper bound is raised to at least the minimum so std::clamp never gets hi below lo.
    // Example: width 50 with min 112 and max 10000 gives 112, and the record's rect is updated.
    const int cx = std::clamp<int>(width, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    const int cy = std::clamp<int>(height, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    if (cx != width || cy != height) {
      width = cx;
      height = cy;
      cs.cx = cx;
      cs.cy = cy;
      std::lock_guard<std::mutex> guard(core.lock);
      if (WindowRecord* w = FindWindowLocked(hwnd)) w->rect = RECT{x, y, x + cx, y + cy};
    }
  }
  // If WM_NCCREATE returns FALSE, teardown sends only WM_NCDESTROY; no WM_DESTROY is sent.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    NcDestroyTree(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT calc{x, y, x + width, y + height};
  // The calculated rectangle is not used afterwards.
  SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  // If WM_CREATE returns -1, the full DestroyWindow sequence runs, so WM_DESTROY is sent too.
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  // MAKELPARAM keeps 16 bits of each size.
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<int>(reinterpret_cast<LONG_PTR>(menu))),
                 reinterpret_cast<LPARAM>(hwnd));
  }
  // Children are shown without activating them.
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, child ? SW_SHOWNOACTIVATE : SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// The predicate rejects windows already being destroyed, so re-entrant calls from message handlers
// return FALSE. Only the owning thread may destroy a window.
BOOL DestroyWindow(HWND hwnd) {
  WindowCore& core = Core();
  bool child = false;
  bool visible = false;
  {
    LockedWindow w(hwnd, [](const WindowRecord& r) { return !r.destroying; });
    if (!w) return FALSE;
    if (w->threadId != CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // The destroying flag is set under the lock before any message is sent.
    w->destroying = true;
    child = w->parent != nullptr;
    visible = (w->style & WS_VISIBLE) != 0;
  }
  // The window is hidden before teardown. Top-levels go through SetWindowPos so activation is not
  // moved here.
  if (visible) {
    if (child) {
      ShowWindow(hwnd, SW_HIDE);
    } else {
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
  }
  if (!child) {
    // Owned windows go first; those of other threads lose their owner instead.
    std::vector<HWND> owned;
    {
      // The owner list is collected under the lock and destroyed afterwards, because DestroyWindow
      // itself takes the lock.
      std::lock_guard<std::mutex> guard(core.lock);
      for (auto& entry : core.windows) {
        WindowRecord& o = *entry.second;
        if (o.owner != hwnd || o.destroying) continue;
        if (o.threadId == CurrentThreadId()) {
          owned.push_back(o.handle);
        } else {
          o.owner = nullptr;
        }
      }
    }
    for (HWND o : owned) DestroyWindow(o);
    // Activation moves away before the window's messages are sent.
    if (GetActiveWindow() == hwnd) ActivateOtherWindow(hwnd);
  }
  // GetParent returns the owner for popups, but the notification below also requires child, so it
  // only reaches a real parent.
  HWND parent = GetParent(hwnd);
  LONG_PTR id = GetWindowLongPtrW(hwnd, GWLP_ID);
  DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  if (child && parent && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<int>(id)), reinterpret_cast<LPARAM>(hwnd));
  }
  // WM_DESTROY goes to the whole tree first, then WM_NCDESTROY. Records are freed only in the
  // second pass.
  SendDestroyTree(hwnd);
  NcDestroyTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  // The desktop pseudo-handle counts as a window even though it has no record.
  if (hwnd == kDesktopWindow) return TRUE;
  std::lock_guard<std::mutex> guard(Core().lock);
  return FindWindowLocked(hwnd) ? TRUE : FALSE;
}

// TRUE for any ancestor along parent links, not owners. A window is never its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard<std::mutex> guard(Core().lock);
  for (WindowRecord* w = FindWindowLocked(hwnd); w && w->parent; w = FindWindowLocked(w->parent)) {
    if (w->parent == parent) return TRUE;
  }
  return FALSE;
}

// Returns the parent for children and the owner for popups. An owned overlapped window gives null.
HWND GetParent(HWND hwnd) {
  LockedWindow w(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

// The previous parent is returned, or the desktop pseudo-handle for a top-level. The window moves
// to the front of the new parent's children, or into the top-level band its WS_EX_TOPMOST selects.
// Styles are not changed.
HWND SetParent(HWND child, HWND newParent) {
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  if (newParent == kDesktopWindow) newParent = nullptr;
  WindowRecord* w = FindWindowLocked(child);
  if (!w || (newParent && !FindWindowLocked(newParent)) || newParent == child) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old = w->parent ? w->parent : kDesktopWindow;
  if (w->parent) {
    if (WindowRecord* p = FindWindowLocked(w->parent)) EraseFrom(p->children, child);
  } else {
    EraseFrom(core.topLevels, child);
  }
  w->parent = newParent;
  if (newParent) {
    FindWindowLocked(newParent)->children.insert(FindWindowLocked(newParent)->children.begin(), child);
  } else {
    InsertTopLevelLocked(child, (w->exStyle & WS_EX_TOPMOST) != 0);
  }
  return old;
}

// GA_PARENT gives the desktop for top-levels. GA_ROOTOWNER starts at the root and follows owners
// until a window has none.
HWND GetAncestor(HWND hwnd, UINT flags) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent : kDesktopWindow;
    case GA_ROOT:
      return TopLevelOfLocked(hwnd);
    case GA_ROOTOWNER: {
      HWND root = TopLevelOfLocked(hwnd);
      for (WindowRecord* r = FindWindowLocked(root); r && r->owner; r = FindWindowLocked(root)) root = r->owner;
      return root;
    }
    default:
      return nullptr;
  }
}

// Siblings are the parent's children or, for top-levels, topLevels, both front-first. A window
// missing from that list has no next or previous.
HWND GetWindow(HWND hwnd, UINT relation) {
  WindowCore& core = Core();
  LockedWindow w(hwnd);
  if (!w) return nullptr;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  const std::vector<HWND>* siblings = &core.topLevels;
  if (w->parent) siblings = &FindWindowLocked(w->parent)->children;
  if (siblings->empty()) return nullptr;
  auto it = std::find(siblings->begin(), siblings->end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings->front();
    case GW_HWNDLAST:
      return siblings->back();
    case GW_HWNDNEXT:
      return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

// Top-levels are scanned front to back and the first match wins. Class names compare
// case-insensitively, and an integer-atom class name matches any class. The window name must match
// the stored text exactly.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  for (HWND hwnd : core.topLevels) {
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w) continue;
    if (className && !IS_INTRESOURCE(className) && !NameEqualsNoCase(w->cls->name.c_str(), className)) continue;
    if (windowName && w->text != windowName) continue;
    return hwnd;
  }
  return nullptr;
}

// The snapshot lets the callback create or destroy windows. Windows destroyed meanwhile are
// skipped and new ones are not visited. TRUE is returned even when the callback stops early.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  if (!callback) return FALSE;
  std::vector<HWND> snapshot;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    snapshot = Core().topLevels;
  }
  for (HWND hwnd : snapshot) {
    if (IsWindow(hwnd) && !callback(hwnd, lParam)) break;
  }
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  LockedWindow w(hwnd);
  if (!w) return 0;
  // Every window belongs to this process, so its id comes from getpid.
  if (processId) *processId = static_cast<DWORD>(getpid());
  return w->threadId;
}

// Styles are sign-extended through LONG. A non-negative index is a byte offset into the class's
// extra bytes, with the whole LONG_PTR inside them. With an 8-byte LONG_PTR, wndExtra 16 allows
// offsets 0 through 8.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  LockedWindow w(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
      return w->userData;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extraBytes.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extraBytes.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// Plain fields change immediately under the lock. A style change is only prepared there.
// WM_STYLECHANGING then goes out unlocked with the STYLESTRUCT so the handler can edit styleNew,
// the result is applied, native hints are refreshed, and WM_STYLECHANGED follows.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  WindowCore& core = Core();
  LONG_PTR old = 0;
  bool hintsChanged = false;
  NativeWindowHints hints;
  bool styleChanged = false;
  STYLESTRUCT change{};
  {
    LockedWindow w(hwnd);
    if (!w) return 0;
    switch (index) {
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
      case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        // Only windows without a parent have an owner to change. The new owner is the top-level of
        // the given window.
        if (!w->parent) {
          w->owner = value ? TopLevelOfLocked(reinterpret_cast<HWND>(value)) : nullptr;
          hintsChanged = w->nativeCreated;
        }
        break;
      case GWLP_ID:
        old = w->id;
        w->id = value;
        break;
      case GWL_STYLE:
      case GWL_EXSTYLE: {
        // The field is read here but written only after WM_STYLECHANGING.
        DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
        old = static_cast<LONG_PTR>(static_cast<LONG>(field));
        change.styleOld = field;
        change.styleNew = static_cast<DWORD>(value);
        if (index == GWL_STYLE) {
          // WS_VISIBLE changes only through ShowWindow and SetWindowPos.
          change.styleNew = (change.styleNew & ~WS_VISIBLE) | (field & WS_VISIBLE);
        }
        styleChanged = change.styleOld != change.styleNew;
        break;
      }
      case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
      default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extraBytes.size()) {
          std::memcpy(&old, w->extraBytes.data() + index, sizeof old);
          std::memcpy(w->extraBytes.data() + index, &value, sizeof value);
          break;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
  }
  if (styleChanged) {
    const WPARAM which = static_cast<WPARAM>(static_cast<LONG_PTR>(index));
    SendMessageW(hwnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
    std::lock_guard<std::mutex> guard(core.lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    // If the handler destroyed the window, the old value is returned and no WM_STYLECHANGED is
    // sent.
    if (!w) return old;
    DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
    // WS_VISIBLE is kept again, since the handler may have rewritten styleNew.
    field = index == GWL_STYLE ? ((change.styleNew & ~WS_VISIBLE) | (field & WS_VISIBLE)) : change.styleNew;
    if (index == GWL_EXSTYLE && w->parent == nullptr) {
      const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
      // Toggling WS_EX_TOPMOST moves the window into the other band.
      if (topmost != ((change.styleOld & WS_EX_TOPMOST) != 0)) InsertTopLevelLocked(hwnd, topmost);
      // Dropping WS_EX_LAYERED discards any layered pixels and attributes.
      if (!(w->exStyle & WS_EX_LAYERED)) {
        w->layeredPixels.reset();
        w->layeredAttributes = false;
      }
    }
    hintsChanged = w->nativeCreated;
  }
  // The hints are re-read under a fresh lock, and the backend is called after it is released.
  if (hintsChanged) {
    {
      std::lock_guard<std::mutex> guard(core.lock);
      WindowRecord* w = FindWindowLocked(hwnd);
      if (!w) return old;
      hints = HintsOfLocked(*w);
    }
    WithBackend([&](Backend& b) {
      b.SetNativeHints(hwnd, hints);
      return 0;
    });
  }
  if (styleChanged) SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(static_cast<LONG_PTR>(index)),
                                 reinterpret_cast<LPARAM>(&change));
  return old;
}

// The value is truncated to 32 bits.
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  LONG_PTR v = value;
  // Style values are zero-extended through DWORD so a high bit such as 0x80000000 does not
  // sign-extend into the upper half; other values sign-extend as LONG.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) v = static_cast<LONG_PTR>(static_cast<DWORD>(value));
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, v));
}

namespace {

// String names compare case-insensitively. Integer-atom names are stored as a single character
// built from the atom, so both kinds share one list.
bool PropNameMatches(const std::wstring& stored, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    return stored.size() == 1 && stored[0] == static_cast<wchar_t>(0xF000 | reinterpret_cast<ULONG_PTR>(name));
  }
  return NameEqualsNoCase(stored.c_str(), name);
}

std::wstring PropKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return std::wstring(1, static_cast<wchar_t>(0xF000 | reinterpret_cast<ULONG_PTR>(name)));
  return name;
}

}  // namespace

// An existing name has its value replaced; otherwise a new entry is appended. A null name fails.
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  if (!name) return FALSE;
  LockedWindow w(hwnd);
  if (!w) return FALSE;
  for (auto& p : w->props) {
    if (PropNameMatches(p.first, name)) {
      p.second = data;
      return TRUE;
    }
  }
  w->props.emplace_back(PropKey(name), data);
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  if (!name) return nullptr;
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w) return nullptr;
  for (auto& p : w->props) {
    if (PropNameMatches(p.first, name)) return p.second;
  }
  return nullptr;
}

// Returns the removed value. A missing name and a stored null both give null.
HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  if (!name) return nullptr;
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it) {
    if (PropNameMatches(it->first, name)) {
      HANDLE data = it->second;
      w->props.erase(it);
      return data;
    }
  }
  return nullptr;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd) || hwnd == kDesktopWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The window procedure sets the text, and its message result is the return value.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

namespace {
// Another thread's window: its text is read directly, without a message.
bool TextOfOtherThread(HWND hwnd, std::wstring* text) {
  // Only windows of another thread are read straight from the record. The calling thread's own
  // windows, and unknown ones, give false so the caller sends a message instead.
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w || w->threadId == CurrentThreadId()) return false;
  *text = w->text;
  return true;
}
}  // namespace

// The capacity includes the terminator. Example: text "Hello" with capacity 4 copies "Hel" and
// returns 3. A zero capacity or null buffer returns 0 without touching anything.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  if (!IsWindow(hwnd) || hwnd == kDesktopWindow) {
    buffer[0] = 0;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::wstring text;
  if (TextOfOtherThread(hwnd, &text)) {
    int n = std::min<int>(static_cast<int>(text.size()), capacity - 1);
    text.copy(buffer, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
  }
  // For the thread's own windows, the window procedure fills the buffer through WM_GETTEXT.
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

// The length comes from the record for other threads' windows, and from WM_GETTEXTLENGTH for the
// thread's own windows.
int GetWindowTextLengthW(HWND hwnd) {
  if (!IsWindow(hwnd) || hwnd == kDesktopWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::wstring text;
  if (TextOfOtherThread(hwnd, &text)) return static_cast<int>(text.size());
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
