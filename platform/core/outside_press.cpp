/*
 * Checks under the core lock that `hwnd` is a known top-level window, then has the backend start
 * or stop watching outside presses.
 */
#include "platform/core/outside_press.h"

#include "platform/core/window_core.h"

namespace platform {

void ReportPressesOutside(HWND hwnd, bool report) {
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w || w->parent) return;
  }
  WithBackend([&](Backend& b) {
    b.WatchPressesOutside(hwnd, report);
    return 0;
  });
}

}  // namespace platform
