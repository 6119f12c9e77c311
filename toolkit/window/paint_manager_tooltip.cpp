// The paint manager's tooltip: one platform tooltip window per window, made on first use, with one
// tool over the client area (as it was then) whose text changes with the control under the
// pointer. The window's mouse messages reach it through PreTranslateMessage.
#include "platform/core/commctrl.h"
#include "platform/core/window_api.h"
#include "toolkit/core/toolkit_module.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {

constexpr UINT_PTR kToolId = 1313;
constexpr UINT kAddFlags = TTF_PARSELINKS;
constexpr UINT kUpdateFlags = TTF_PARSELINKS | TTF_ABSOLUTE | TTF_TRACK;
constexpr int kMaxTipWidth = 256;
constexpr COLORREF kTipBackground = 0xFFFFFF;

// `text` must outlive the record's use.
TOOLINFOW ToolRecord(HWND window, UINT flags, const RECT& rect, const wchar_t* text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = flags;
  tool.hwnd = window;
  tool.uId = kToolId;
  tool.rect = rect;
  tool.lpszText = const_cast<wchar_t*>(text);
  return tool;
}

}  // namespace

LRESULT PaintManager::SetTooltip(const CString& text, CRect rect) {
  tooltipText_ = text;
  tooltipRect_ = rect;
  // A tooltip that went with an earlier window of this manager is made anew, or the window
  // would never show a tip again.
  if (tooltipWindow_ != nullptr && !IsWindow(tooltipWindow_)) tooltipWindow_ = nullptr;
  if (text.IsEmpty()) {
    if (tooltipWindow_ == nullptr || !IsWindow(tooltipWindow_)) return 0;
    TOOLINFOW tool = ToolRecord(window_, kUpdateFlags, RECT{}, L"");
    ::SendMessageW(tooltipWindow_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    return ::SendMessageW(tooltipWindow_, TTM_ACTIVATE, FALSE, 0);
  }
  if (tooltipWindow_ != nullptr) {
    TOOLINFOW tool = ToolRecord(window_, kUpdateFlags, RECT{}, text.GetString());
    ::SendMessageW(tooltipWindow_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    return ::SendMessageW(tooltipWindow_, TTM_ACTIVATE, TRUE, 0);
  }
  // A tip belongs to a window: without one there is nothing to show it for.
  if (!IsLiveWindow()) return 0;
  tooltipWindow_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, TOOLTIPS_CLASSW,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, window_, nullptr, ToolkitModule(), nullptr);
  if (tooltipWindow_ == nullptr) return 0;
  ::SendMessageW(tooltipWindow_, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  ::SendMessageW(tooltipWindow_, TTM_SETTIPBKCOLOR, kTipBackground, 0);
  RECT client{};
  ::GetClientRect(window_, &client);
  TOOLINFOW add = ToolRecord(window_, kAddFlags, client, L"");
  ::SendMessageW(tooltipWindow_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&add));
  TOOLINFOW update = ToolRecord(window_, kAddFlags, client, text.GetString());
  ::SendMessageW(tooltipWindow_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
  // The narrow margins for the Chinese (GBK) code page do not apply: text here is Unicode.
  return ::SendMessageW(tooltipWindow_, TTM_ACTIVATE, TRUE, 0);
}

void PaintManager::ClearTooltip() {
  tooltipText_.Empty();
  tooltipRect_ = CRect();
  if (tooltipWindow_ == nullptr || !IsWindow(tooltipWindow_)) return;
  TOOLINFOW tool = ToolRecord(window_, kUpdateFlags, RECT{}, L"");
  ::SendMessageW(tooltipWindow_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(tooltipWindow_, TTM_ACTIVATE, FALSE, 0);
  tooltipControlId_ = 0;
}

}  // namespace Zelvo
