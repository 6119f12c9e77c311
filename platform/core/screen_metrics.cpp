// Screen and work area, system metrics, the one monitor, key state, the cursor, carets and the
// small rectangle helpers.
#include <algorithm>

#include "platform/core/input.h"
#include "platform/core/window_api.h"
#include "platform/core/window_core.h"
#include "platform/gdi/load_image.h"

namespace platform {

// Fills the cached screen and work area at most once per known state: the early check and the
// final writes each hold core.lock, but the backend is queried with the lock released. Two threads
// that both pass the check each query the backend and write the cache in turn.
void RefreshScreenFromBackend() {
  WindowCore& core = Core();
  {
    std::lock_guard<std::mutex> guard(core.lock);
    if (core.screenKnown) return;
  }
  RECT screen{}, work{};
  WithBackend([&](Backend& b) {
    screen = b.ScreenRect();
    work = b.WorkArea();
    return 0;
  });
  std::lock_guard<std::mutex> guard(core.lock);
  core.screen = screen;
  core.workArea = work;
  core.screenKnown = true;
  // A cursor position with both coordinates negative counts as never set, so it is seeded at the
  // screen's centre. A screen of {0,0,1920,1080} gives (960,540).
  if (core.cursorPos.x < 0 && core.cursorPos.y < 0) {
    core.cursorPos = POINT{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
  }
}

namespace {

// Ensures the cache is filled, then copies the rectangle under the lock so callers never read a
// half-written value.
RECT ScreenNow() {
  RefreshScreenFromBackend();
  std::lock_guard<std::mutex> guard(Core().lock);
  return Core().screen;
}

RECT WorkAreaNow() {
  RefreshScreenFromBackend();
  std::lock_guard<std::mutex> guard(Core().lock);
  return Core().workArea;
}

}  // namespace

// The maximized size and position come from the work area. The tracking limits come from the whole
// screen.
MINMAXINFO DefaultMinMaxInfo() {
  const RECT screen = ScreenNow();
  const RECT work = WorkAreaNow();
  MINMAXINFO info{};
  info.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
  info.ptMaxPosition = POINT{work.left, work.top};
  // Our windows have no frame of their own, so any size from one pixel up is allowed.
  info.ptMinTrackSize = POINT{1, 1};
  // Screen size plus 12 each way, the same value as SM_CXMAXTRACK and SM_CYMAXTRACK below. A
  // 1920x1080 screen gives 1932x1092.
  info.ptMaxTrackSize = POINT{screen.right - screen.left + 12, screen.bottom - screen.top + 12};
  return info;
}

}  // namespace platform

using namespace platform;

// Both rectangles are fetched before the switch, even for the many indexes that return fixed
// numbers. Unknown indexes return 0.
int GetSystemMetrics(int index) {
  const RECT screen = ScreenNow();
  const RECT work = WorkAreaNow();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
      return screen.right - screen.left;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return screen.bottom - screen.top;
    case SM_CXFULLSCREEN:
      return work.right - work.left;
    case SM_CYFULLSCREEN:
      // Work-area height less the same 23 that SM_CYCAPTION reports. A work area 1040 pixels tall
      // gives 1017.
      return work.bottom - work.top - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 17;
    case SM_CYCAPTION:
      return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXICON:
    case SM_CYICON:
      return kSystemIconSize;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_MOUSEPRESENT:
    // Only one monitor is modelled: MonitorFromRect hands out kPrimaryMonitor alone.
    case SM_CMONITORS:
      return 1;
    case SM_CXMIN:
    case SM_CYMIN:
      return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXMAXTRACK:
      return screen.right - screen.left + 12;
    case SM_CYMAXTRACK:
      return screen.bottom - screen.top + 12;
    default:
      return 0;
  }
}

// uiParam and winIni are ignored. A null pvParam fails the three answered actions without setting
// the last error. Any other action sets ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT, void* pvParam, UINT) {
  switch (action) {
    case SPI_GETWORKAREA:
      if (!pvParam) return FALSE;
      *static_cast<RECT*>(pvParam) = WorkAreaNow();
      return TRUE;
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
      if (!pvParam) return FALSE;
      *static_cast<UINT*>(pvParam) = 4;
      return TRUE;
    case SPI_GETMOUSEHOVERTIME:
      if (!pvParam) return FALSE;
      *static_cast<UINT*>(pvParam) = 400;
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

// Edges are compared strictly, so a rectangle only touching the screen, such as left equal to
// screen.right, does not overlap. A null rect returns null whatever the flags.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (!rect) return nullptr;
  const RECT screen = ScreenNow();
  const bool overlaps = rect->left < screen.right && rect->right > screen.left && rect->top < screen.bottom &&
                        rect->bottom > screen.top;
  if (!overlaps && flags == MONITOR_DEFAULTTONULL) return nullptr;
  return kPrimaryMonitor;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  // An invalid window still maps to the primary monitor unless the caller asked for null.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : kPrimaryMonitor;
  // A zero-size rectangle would never pass the strict overlap test, so it is widened to one pixel.
  // {100,100,100,100} becomes {100,100,101,101}.
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  // A cbSize larger than MONITORINFO is accepted, but only the MONITORINFO fields are written.
  if (monitor != kPrimaryMonitor || !info || info->cbSize < sizeof(MONITORINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = ScreenNow();
  info->rcWork = WorkAreaNow();
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

short GetKeyState(int vk) {
  std::lock_guard<std::mutex> guard(Core().lock);
  // Masking keeps the index within 0..255 for any vk.
  const BYTE s = Core().keyState[vk & 0xFF];
  // The down bit 0x80 becomes 0xFF80, making the short negative. The toggle bit 0x01 passes
  // through, so a stored 0x81 returns 0xFF81, which is -127.
  return static_cast<short>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

short GetAsyncKeyState(int vk) {
  std::lock_guard<std::mutex> guard(Core().lock);
  // Only the down bit is reported; the toggle bit is never set here.
  return static_cast<short>((Core().asyncKeyState[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  // Refreshing first lets a never-set cursor be seeded at the screen centre before it is read.
  RefreshScreenFromBackend();
  std::lock_guard<std::mutex> guard(Core().lock);
  *point = Core().cursorPos;
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  // Stock cursors are their identifiers; resource cursors of modules are not supported.
  if (!IS_INTRESOURCE(name)) return nullptr;
  const auto id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
  // Only integer identifiers in 32512..32651 are accepted, and the identifier itself becomes the
  // handle. The instance is ignored.
  if (id < 32512 || id > 32651) return nullptr;
  return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    old = Core().cursor;
    // Setting the same handle again returns without calling the backend.
    if (old == cursor) return old;
    Core().cursor = cursor;
  }
  const auto value = reinterpret_cast<ULONG_PTR>(cursor);
  // Any handle outside the stock range, null included, is shown as shape 32512.
  const CursorShape shape = (value >= 32512 && value <= 32651) ? static_cast<CursorShape>(value) : 32512;
  WithBackend([&](Backend& b) {
    b.SetCursorShape(shape);
    return 0;
  });
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> guard(Core().lock);
  return Core().cursor;
}

UINT GetDoubleClickTime() { return 500; }

// Only the thread owning hwnd may create its caret, and the bitmap is ignored. Non-positive sizes
// clamp to 1. The caret starts at (0,0) with a hidden count of 1, so one ShowCaret makes it
// visible. Any earlier caret of this queue is replaced.
BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w || w->threadId != queue->threadId) return FALSE;
  queue->caretWindow = hwnd;
  queue->caretSize = SIZE{width > 0 ? width : 1, height > 0 ? height : 1};
  queue->caretPos = POINT{0, 0};
  queue->caretHidden = 1;
  return TRUE;
}

BOOL DestroyCaret() {
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(Core().lock);
  // Size, position and hidden count are left in place; the next CreateCaret overwrites them.
  if (!queue->caretWindow) return FALSE;
  queue->caretWindow = nullptr;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(Core().lock);
  // The position is stored without checking against the caret's size or window.
  if (!queue->caretWindow) return FALSE;
  queue->caretPos = POINT{x, y};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(Core().lock);
  // A null hwnd matches the current caret. The count never drops below zero: showing a visible
  // caret returns FALSE.
  if (!queue->caretWindow || (hwnd && hwnd != queue->caretWindow) || queue->caretHidden == 0) return FALSE;
  --queue->caretHidden;
  return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

// A null pointer counts as empty, as does an inverted or zero-width rectangle such as
// {10,10,10,20}.
BOOL IsRectEmpty(const RECT* rect) { return (!rect || rect->right <= rect->left || rect->bottom <= rect->top) ? TRUE : FALSE; }

BOOL PtInRect(const RECT* rect, POINT p) {
  // Right and bottom edges are exclusive: (10,5) is outside {0,0,10,10}.
  return (rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom) ? TRUE : FALSE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// Negative amounts shrink the rectangle. Nothing clamps it, so it can end up inverted.
BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Rectangles that only touch, such as {0,0,10,10} and {10,0,20,10}, leave right equal to left
  // and yield an emptied out and FALSE.
  if (r.right <= r.left || r.bottom <= r.top) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Empty inputs are skipped so the union is not stretched toward them. {0,0,0,0} with {5,5,10,10}
  // gives {5,5,10,10}.
  const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *out = *b;
  } else if (eb) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  // Two null pointers compare unequal.
  return (a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom) ? TRUE
                                                                                                               : FALSE;
}

