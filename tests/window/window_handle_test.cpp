// Calls that take a window, given a handle that names none (or one the call may not use): each
// fails with its failure value and leaves ERROR_INVALID_WINDOW_HANDLE as the last error.
#include <functional>
#include <future>
#include <thread>

#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "tests/window/window_test_support.h"

using namespace window_test;

namespace {

class WindowHandleTest : public WindowTest {};

struct HandleCase {
  const char* call;
  std::function<bool(HWND)> failed;  // calls with the handle; true when it answered failure
};

// A class of plain windows, for a thread of its own (the recorder's log belongs to the test's
// thread).
const wchar_t* PlainClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = L"WindowHandleTestPlain";
  RegisterClassW(&wc);
  return L"WindowHandleTestPlain";
}

// Every case starts from another last error, so a call that leaves it alone is caught.
constexpr DWORD kUnrelatedError = 0xBEEF;

void ExpectEachFails(HWND hwnd, const std::vector<HandleCase>& cases) {
  for (const HandleCase& c : cases) {
    SetLastError(kUnrelatedError);
    EXPECT_TRUE(c.failed(hwnd)) << c.call;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.call;
  }
}

TEST_F(WindowHandleTest, CallsOnAWindowThatIsGoneFailWithTheInvalidHandleError) {
  HWND gone = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 40});
  ASSERT_NE(gone, nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  const std::vector<HandleCase> cases = {
      {"DestroyWindow", [](HWND h) { return DestroyWindow(h) == FALSE; }},
      {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
      {"GetWindow", [](HWND h) { return GetWindow(h, GW_CHILD) == nullptr; }},
      {"GetWindowThreadProcessId", [](HWND h) { return GetWindowThreadProcessId(h, nullptr) == 0; }},
      {"GetWindowLongPtrW", [](HWND h) { return GetWindowLongPtrW(h, GWL_STYLE) == 0; }},
      {"SetWindowLongPtrW", [](HWND h) { return SetWindowLongPtrW(h, GWLP_USERDATA, 7) == 0; }},
      {"SetPropW", [](HWND h) { return SetPropW(h, L"p", reinterpret_cast<HANDLE>(1)) == FALSE; }},
      {"GetClassNameW", [](HWND h) {
         wchar_t name[32] = L"x";
         return GetClassNameW(h, name, 32) == 0;
       }},
      {"GetClassLongPtrW", [](HWND h) { return GetClassLongPtrW(h, GCL_STYLE) == 0; }},
      {"ShowWindow", [](HWND h) { return ShowWindow(h, SW_HIDE) == FALSE; }},
      {"SetWindowPos", [](HWND h) { return SetWindowPos(h, nullptr, 1, 1, 5, 5, SWP_NOZORDER) == FALSE; }},
      {"GetWindowRect", [](HWND h) {
         RECT r{};
         return GetWindowRect(h, &r) == FALSE;
       }},
      {"EnableWindow", [](HWND h) { return EnableWindow(h, FALSE) == FALSE; }},
      {"SetCapture", [](HWND h) { return SetCapture(h) == nullptr && GetCapture() == nullptr; }},
      {"SetActiveWindow", [](HWND h) { return SetActiveWindow(h) == nullptr; }},
      {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr; }},
      {"TrackMouseEvent", [](HWND h) {
         TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, h, 0};
         return TrackMouseEvent(&track) == FALSE;
       }},
      {"SendMessageW", [](HWND h) { return SendMessageW(h, WM_APP, 1, 2) == 0; }},
      {"SendMessageTimeoutW", [](HWND h) {
         DWORD_PTR result = 5;
         return SendMessageTimeoutW(h, WM_APP, 1, 2, 0, 1000, &result) == 0;
       }},
      {"PostMessageW", [](HWND h) { return PostMessageW(h, WM_APP, 1, 2) == FALSE; }},
      {"DispatchMessageW", [](HWND h) {
         MSG msg{h, WM_APP, 1, 2, 0, POINT{}};
         return DispatchMessageW(&msg) == 0;
       }},
      {"SetTimer", [](HWND h) { return SetTimer(h, 3, 100, nullptr) == 0; }},
      {"KillTimer", [](HWND h) { return KillTimer(h, 3) == FALSE; }},
      {"InvalidateRect", [](HWND h) { return InvalidateRect(h, nullptr, FALSE) == FALSE; }},
      {"BeginPaint", [](HWND h) {
         PAINTSTRUCT ps{};
         return BeginPaint(h, &ps) == nullptr;
       }},
      {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
      {"SetWindowRgn", [](HWND h) {
         HRGN region = CreateRectRgn(0, 0, 5, 5);
         const bool failed = SetWindowRgn(h, region, FALSE) == 0;
         if (failed) DeleteObject(region);  // not taken over
         return failed;
       }},
      {"CreateWindowExW with it as owner", [](HWND h) {
         return CreateWindowExW(0, RecorderClass(), L"", WS_POPUP, 0, 0, 10, 10, h, nullptr, nullptr, nullptr) ==
                nullptr;
       }},
  };
  ExpectEachFails(gone, cases);
  ExpectEachFails(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFF1234)), cases);
}

// Focus, activation and mouse tracking belong to the window's own thread: another thread's
// window is refused as if it named none.
TEST_F(WindowHandleTest, ThreadBoundCallsRefuseAnotherThreadsWindow) {
  // The owner keeps its window and answers messages until it is told to quit, so that a call
  // which wrongly takes the window completes (and fails the test) instead of waiting.
  struct Owned {
    HWND window;
    DWORD thread;
  };
  std::promise<Owned> created;
  std::thread owner([&] {
    HWND window = CreateWindowExW(0, PlainClass(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, nullptr,
                                  nullptr, nullptr);
    created.set_value({window, GetCurrentThreadId()});
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(window);
  });
  const Owned owned = created.get_future().get();
  const HWND theirs = owned.window;
  ASSERT_NE(theirs, nullptr);
  ExpectEachFails(theirs, {
                              {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr; }},
                              {"SetActiveWindow", [](HWND h) { return SetActiveWindow(h) == nullptr; }},
                              {"TrackMouseEvent", [](HWND h) {
                                 TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, h, 0};
                                 return TrackMouseEvent(&track) == FALSE;
                               }},
                          });
  PostThreadMessageW(owned.thread, WM_QUIT, 0, 0);
  owner.join();
}

}  // namespace
