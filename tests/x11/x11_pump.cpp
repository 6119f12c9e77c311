/*
 * Blocks in GetMessageW, where the platform reads the display's events, until a thread timer of
 * its own fires, then drains what is already queued without waiting again.
 */
#include "x11_pump.h"

#include "platform/core/window_api.h"

namespace x11test {

void PumpOnce() {
  UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, timer);
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace x11test
