/*
 * Implements Manager's static members as reads and writes of the shared ToolkitGlobals record
 * returned by ToolkitState(), so every setting is process-wide. It also pairs GDI+ start-up with
 * shutdown through the stored token and keeps the window registry as a map keyed by window
 * pointer. It runs the thread's message loop as well.
 */
#include "toolkit/core/manager.h"

#include "platform/core/window_api.h"
#include "platform/system/module.h"
#include "toolkit/core/toolkit_state.h"

namespace Zelvo {

void Manager::SetInstance(HINSTANCE instance) { ToolkitState().instance = instance; }
HINSTANCE Manager::GetInstance() { return ToolkitState().instance; }
CString Manager::GetTheme() { return L"theme1/"; }

void Manager::SetScaleValue(float scale) { ToolkitState().scaleValue = scale; }
float Manager::GetScaleValue() { return ToolkitState().scaleValue; }
int Manager::GetScaleValue(int value) {
  // Scale 1.25 turns 15 into 18.75, which is returned as 18; -15 becomes -18.
  return static_cast<int>(static_cast<float>(value) * ToolkitState().scaleValue);
}

void Manager::SetFont(const CString& name, int size) {
  SetFontName(name);
  SetFontWidth(size);
}
void Manager::SetFontName(const CString& name) { ToolkitState().fontName = name; }
void Manager::SetFontWidth(int size) { ToolkitState().fontWidth = size; }
CString Manager::GetFontName() { return ToolkitState().fontName; }
int Manager::GetFontWidth() { return ToolkitState().fontWidth; }

Gdiplus::Color Manager::GetSelectColor() { return ToolkitState().selectColor; }

void Manager::InitGdiplus() {
  ToolkitGlobals& state = ToolkitState();
  // The token written here is the one UnInitGdiplus later passes to shutdown.
  Gdiplus::GdiplusStartup(&state.gdiplusToken, &state.gdiplusStartupInput, nullptr);
  state.windows.clear();
}

void Manager::UnInitGdiplus() {
  ToolkitGlobals& state = ToolkitState();
  Gdiplus::GdiplusShutdown(state.gdiplusToken);
  state.windows.clear();
}

// emplace leaves an existing entry untouched, so adding a window twice keeps one entry.
void Manager::AddWnd(MWindow* window) { ToolkitState().windows.emplace(window, 0); }
void Manager::DeleteWnd(MWindow* window) { ToolkitState().windows.erase(window); }
bool Manager::HasWnd(MWindow* window) { return ToolkitState().windows.count(window) != 0; }
size_t Manager::GetWndCount() { return ToolkitState().windows.size(); }

BOOL Manager::PreTranslateMessage(MSG*) {
  return (GetAsyncKeyState(VK_MENU) != 0 && GetAsyncKeyState(VK_F4) != 0) ? TRUE : FALSE;
}

void Manager::MessageLoop() {
  MSG msg{};
  // GetMessageW returns 0 on WM_QUIT and -1 on error; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // A swallowed message is neither translated nor dispatched.
    if (PreTranslateMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

CString GetSkinFolder() { return platform::GetModuleFolder() + L"skins/" + Manager::GetTheme(); }

}  // namespace Zelvo
