// Run by the x11 tests in a process of its own: two threads, each with a window, wait in
// GetMessage while the test kills the X server ($DISPLAY). Prints "ready" once both windows
// exist, then "thread N ended" as each loop returns. Exits 0 when both loops returned with their
// windows gone; a hang is the parent's to notice.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/window_api.h"

namespace {

const wchar_t kClass[] = L"LossChildWindow";

std::mutex lock;
std::condition_variable changed;
int created = 0;
int failed = 0;

LRESULT CALLBACK_Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool RunWindowThread(int index) {
  const std::wstring title = L"loss child " + std::to_wstring(index);
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, title.c_str(), WS_POPUP | WS_VISIBLE, 10 + index * 120, 10,
                              100, 100, nullptr, nullptr, nullptr, nullptr);
  {
    std::lock_guard<std::mutex> guard(lock);
    ++(hwnd != nullptr ? created : failed);
  }
  changed.notify_all();
  if (hwnd == nullptr) return false;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  std::printf("thread %d ended\n", index);
  std::fflush(stdout);
  return !IsWindow(hwnd);
}

}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CALLBACK_Proc;
  wc.lpszClassName = kClass;
  if (RegisterClassW(&wc) == 0) return 2;
  bool ended[2] = {false, false};
  std::thread first([&] { ended[0] = RunWindowThread(0); });
  std::thread second([&] { ended[1] = RunWindowThread(1); });
  {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [] { return created + failed == 2; });
    if (failed == 0) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
  first.join();
  second.join();
  return ended[0] && ended[1] ? 0 : 1;
}
