// The tooltip window class ("tooltips_class32"): a pop-up that shows one text for a tool (a
// rectangle of a window). Its owner relays the window's mouse messages (TTM_RELAYEVENT); when the
// pointer rests inside an active tool with text for the initial delay, the tip appears below
// the pointer, wrapped at the maximum tip width, and hides when the pointer leaves the tool, on a
// button press, after the automatic pop delay, or when it is deactivated or its text emptied.
// The window never takes the focus and has no task-bar entry.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/commctrl.h"
#include "platform/core/window_api.h"
#include "platform/core/window_core.h"
#include "platform/gdi/gdi.h"

namespace platform {

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kBorder = 1;
constexpr int kPadX = 3;  // inside the border, around the text
constexpr int kPadY = 2;
constexpr COLORREF kInfoBackground = RGB(255, 255, 225);
constexpr COLORREF kFrameColour = RGB(118, 118, 118);

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::wstring text;
};

// Per window, kept in the window's user data from WM_NCCREATE to WM_NCDESTROY.
struct Tooltip {
  std::vector<Tool> tools;
  bool active = true;
  int maxWidth = -1;  // -1: lines break only at "\n"
  COLORREF background = kInfoBackground;
  COLORREF textColour = RGB(0, 0, 0);
  RECT margin{};
  UINT initialDelay = GetDoubleClickTime();
  UINT autoPopDelay = GetDoubleClickTime() * 10;
  int current = -1;         // index of the tool under the pointer, -1 none
  POINT lastPoint{-1, -1};  // screen position of the last relayed move
  bool shown = false;
  bool suppressed = false;  // a press hid the tip: no tip until the pointer leaves the tool
  HFONT font = nullptr;
};

Tooltip* Of(HWND hwnd) { return reinterpret_cast<Tooltip*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

int FindTool(const Tooltip& tip, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < tip.tools.size(); ++i) {
    if (tip.tools[i].hwnd == hwnd && tip.tools[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

RECT ToolRect(const Tool& tool) {
  if (!(tool.flags & TTF_IDISHWND)) return tool.rect;
  RECT client{};
  GetClientRect(reinterpret_cast<HWND>(tool.id), &client);
  return client;
}

// The tool whose rectangle holds the screen point where its window is not covered by another,
// -1 when none.
int ToolAt(HWND self, const Tooltip& tip, POINT screen) {
  HWND under = WindowFromPoint(screen);
  for (size_t i = 0; i < tip.tools.size(); ++i) {
    const Tool& tool = tip.tools[i];
    HWND window = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
    if (!IsWindow(window) || !IsWindowVisible(window)) continue;
    if (under != window && under != self && !IsChild(window, under)) continue;
    POINT p = screen;
    if (!ScreenToClient(window, &p)) continue;
    RECT r = ToolRect(tool);
    if (PtInRect(&r, p)) return static_cast<int>(i);
  }
  return -1;
}

const std::wstring* ShownText(const Tooltip& tip) {
  if (tip.current < 0 || tip.current >= static_cast<int>(tip.tools.size())) return nullptr;
  return &tip.tools[static_cast<size_t>(tip.current)].text;
}

UINT TextFormat(HWND hwnd, const Tooltip& tip) {
  UINT format = DT_LEFT | DT_TOP | DT_EXPANDTABS;
  if (GetWindowLongW(hwnd, GWL_STYLE) & TTS_NOPREFIX) format |= DT_NOPREFIX;
  if (tip.maxWidth >= 0) format |= DT_WORDBREAK;
  return format;
}

void Hide(HWND hwnd, Tooltip& tip) {
  KillTimer(hwnd, kShowTimer);
  KillTimer(hwnd, kPopTimer);
  if (!tip.shown) return;
  tip.shown = false;
  ShowWindow(hwnd, SW_HIDE);
}

// Sizes the window for the current text and places it below the pointer, inside the work area.
void Layout(HWND hwnd, Tooltip& tip, bool place) {
  const std::wstring* text = ShownText(tip);
  if (text == nullptr) return;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, tip.font);
  RECT box{0, 0, tip.maxWidth >= 0 ? tip.maxWidth : 0x7FFF, 0};
  DrawTextW(dc, text->c_str(), -1, &box, TextFormat(hwnd, tip) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  if (tip.maxWidth >= 0) box.right = std::min<LONG>(box.right, tip.maxWidth);
  const int width = (box.right - box.left) + 2 * (kBorder + kPadX) + tip.margin.left + tip.margin.right;
  const int height = (box.bottom - box.top) + 2 * (kBorder + kPadY) + tip.margin.top + tip.margin.bottom;
  RECT now{};
  GetWindowRect(hwnd, &now);
  int x = now.left, y = now.top;
  if (place) {
    POINT cursor{};
    GetCursorPos(&cursor);
    x = cursor.x;
    y = cursor.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4;  // clear of the arrow's body
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    if (y + height > work.bottom) y = cursor.y - height - 2;  // above the pointer instead
    x = std::max<int>(work.left, std::min<int>(x, work.right - width));
    y = std::max<int>(work.top, y);
  }
  SetWindowPos(hwnd, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void ShowNow(HWND hwnd, Tooltip& tip) {
  KillTimer(hwnd, kShowTimer);
  const std::wstring* text = ShownText(tip);
  if (!tip.active || tip.suppressed || text == nullptr || text->empty()) return;
  Layout(hwnd, tip, true);
  tip.shown = true;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  SetTimer(hwnd, kPopTimer, tip.autoPopDelay, nullptr);
}

// The pointer is at `screen`: follow it into, within and out of the tools.
void Track(HWND hwnd, Tooltip& tip, POINT screen, bool moved) {
  const int tool = ToolAt(hwnd, tip, screen);
  if (tool != tip.current) {
    Hide(hwnd, tip);
    tip.current = tool;
    tip.suppressed = false;
  }
  if (tool < 0 || tip.shown || tip.suppressed || !tip.active) return;
  if (tip.tools[static_cast<size_t>(tool)].text.empty()) return;
  // The tip appears once the pointer has rested for the initial delay: each move restarts it.
  if (moved || tip.lastPoint.x < 0) SetTimer(hwnd, kShowTimer, tip.initialDelay, nullptr);
}

void Relay(HWND hwnd, Tooltip& tip, const MSG& msg) {
  switch (msg.message) {
    case WM_MOUSEMOVE: {
      POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      ClientToScreen(msg.hwnd, &p);
      const bool moved = p.x != tip.lastPoint.x || p.y != tip.lastPoint.y;
      Track(hwnd, tip, p, moved);
      tip.lastPoint = p;
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      Hide(hwnd, tip);
      if (tip.current >= 0) tip.suppressed = true;
      break;
    default:
      break;
  }
}

// After the text or the activation changed: show, re-fit or hide as the pointer's place asks.
void Refresh(HWND hwnd, Tooltip& tip) {
  const std::wstring* text = ShownText(tip);
  if (!tip.active || text == nullptr || text->empty()) {
    Hide(hwnd, tip);
    return;
  }
  if (tip.shown) {
    Layout(hwnd, tip, false);
    return;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  if (ToolAt(hwnd, tip, cursor) == tip.current && !tip.suppressed)
    SetTimer(hwnd, kShowTimer, tip.initialDelay, nullptr);
}

void Paint(HWND hwnd, Tooltip& tip) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  HBRUSH frame = CreateSolidBrush(kFrameColour);
  HBRUSH fill = CreateSolidBrush(tip.background);
  FillRect(dc, &client, frame);
  RECT inside{client.left + kBorder, client.top + kBorder, client.right - kBorder, client.bottom - kBorder};
  FillRect(dc, &inside, fill);
  DeleteObject(frame);
  DeleteObject(fill);
  if (const std::wstring* text = ShownText(tip)) {
    RECT box{inside.left + kPadX + tip.margin.left, inside.top + kPadY + tip.margin.top,
             inside.right - kPadX - tip.margin.right, inside.bottom - kPadY - tip.margin.bottom};
    HGDIOBJ old = SelectObject(dc, tip.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, tip.textColour);
    DrawTextW(dc, text->c_str(), -1, &box, TextFormat(hwnd, tip));
    SelectObject(dc, old);
  }
  EndPaint(hwnd, &ps);
}

LRESULT TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // A tip never takes the focus and never shows in a task bar, whatever its creator asked.
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                      GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST);
    auto* tip = new Tooltip();
    tip->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tip));
    return TRUE;
  }
  Tooltip* tip = Of(hwnd);
  if (tip == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete tip;
      return 0;
    case WM_PAINT:
      Paint(hwnd, *tip);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_TIMER:
      if (wParam == kShowTimer) {
        POINT cursor{};
        GetCursorPos(&cursor);
        KillTimer(hwnd, kShowTimer);
        // The pointer may have left without a relayed move (out of the window).
        if (ToolAt(hwnd, *tip, cursor) == tip->current) ShowNow(hwnd, *tip);
      } else if (wParam == kPopTimer) {
        Hide(hwnd, *tip);
        if (tip->current >= 0) tip->suppressed = true;
      }
      return 0;
    case TTM_ACTIVATE:
      tip->active = wParam != 0;
      Refresh(hwnd, *tip);
      return 0;
    case TTM_ADDTOOLW: {
      auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      if (info == nullptr || info->cbSize < offsetof(TOOLINFOW, lParam)) return FALSE;
      Tool tool;
      tool.flags = info->uFlags;
      tool.hwnd = info->hwnd;
      tool.id = info->uId;
      tool.rect = info->rect;
      if (info->lpszText != nullptr && !IS_INTRESOURCE(info->lpszText)) tool.text = info->lpszText;
      const int existing = FindTool(*tip, tool.hwnd, tool.id);
      if (existing >= 0) {
        tip->tools[static_cast<size_t>(existing)] = tool;
      } else {
        tip->tools.push_back(tool);
      }
      return TRUE;
    }
    case TTM_DELTOOLW: {
      auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      if (info == nullptr) return 0;
      const int index = FindTool(*tip, info->hwnd, info->uId);
      if (index < 0) return 0;
      if (index == tip->current) Hide(hwnd, *tip);
      tip->tools.erase(tip->tools.begin() + index);
      if (tip->current == index) {
        tip->current = -1;
      } else if (tip->current > index) {
        --tip->current;
      }
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      if (info == nullptr) return 0;
      const int index = FindTool(*tip, info->hwnd, info->uId);
      if (index >= 0) tip->tools[static_cast<size_t>(index)].rect = info->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      // The tool's text only: its rectangle stays as it was added.
      auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      if (info == nullptr) return 0;
      const int index = FindTool(*tip, info->hwnd, info->uId);
      if (index < 0) return 0;
      Tool& tool = tip->tools[static_cast<size_t>(index)];
      tool.text = (info->lpszText != nullptr && !IS_INTRESOURCE(info->lpszText)) ? info->lpszText : L"";
      if (tip->current < 0) {
        POINT cursor{};
        GetCursorPos(&cursor);
        if (ToolAt(hwnd, *tip, cursor) == index) tip->current = index;
      }
      if (index == tip->current) {
        tip->suppressed = false;  // a new text is a new tip
        Refresh(hwnd, *tip);
      }
      return 0;
    }
    case TTM_GETTEXTW: {
      auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
      if (info == nullptr || info->lpszText == nullptr || wParam == 0) return 0;
      const int index = FindTool(*tip, info->hwnd, info->uId);
      const std::wstring text = index >= 0 ? tip->tools[static_cast<size_t>(index)].text : std::wstring();
      const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(wParam) - 1);
      text.copy(info->lpszText, n);
      info->lpszText[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(tip->tools.size());
    case TTM_RELAYEVENT:
      if (lParam != 0) Relay(hwnd, *tip, *reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_POP:
      Hide(hwnd, *tip);
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int previous = tip->maxWidth;
      tip->maxWidth = static_cast<int>(lParam);
      if (tip->shown) Layout(hwnd, *tip, false);
      return previous;
    }
    case TTM_GETMAXTIPWIDTH:
      return tip->maxWidth;
    case TTM_SETTIPBKCOLOR:
      tip->background = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return tip->background;
    case TTM_SETTIPTEXTCOLOR:
      tip->textColour = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_GETTIPTEXTCOLOR:
      return tip->textColour;
    case TTM_SETMARGIN:
      if (lParam != 0) tip->margin = *reinterpret_cast<const RECT*>(lParam);
      if (tip->shown) Layout(hwnd, *tip, false);
      return 0;
    case TTM_GETMARGIN:
      if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = tip->margin;
      return 0;
    case TTM_SETDELAYTIME: {
      const int value = static_cast<short>(LOWORD(lParam));
      const UINT initial = value < 0 ? GetDoubleClickTime() : static_cast<UINT>(value);
      if (wParam == TTDT_INITIAL) tip->initialDelay = initial;
      if (wParam == TTDT_AUTOPOP) tip->autoPopDelay = value < 0 ? GetDoubleClickTime() * 10 : initial;
      if (wParam == TTDT_AUTOMATIC) {
        tip->initialDelay = initial;
        tip->autoPopDelay = initial * 10;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return wParam == TTDT_AUTOPOP ? tip->autoPopDelay : tip->initialDelay;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

ClassRecord* TooltipClassLocked(LPCWSTR name) {
  if (name == nullptr || IS_INTRESOURCE(name) || !NameEqualsNoCase(name, TOOLTIPS_CLASSW)) return nullptr;
  WindowCore& core = Core();
  for (auto& c : core.classes) {
    if (c->instance == nullptr && NameEqualsNoCase(c->name.c_str(), TOOLTIPS_CLASSW)) return c.get();
  }
  auto record = std::make_unique<ClassRecord>();
  record->name = TOOLTIPS_CLASSW;
  record->style = CS_DBLCLKS | CS_SAVEBITS;
  record->proc = TooltipProc;
  record->atom = core.nextAtom++;
  core.classes.push_back(std::move(record));
  return core.classes.back().get();
}

}  // namespace platform
