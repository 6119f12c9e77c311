// The offscreen backend as the desktop: the keyboard focus it keeps and reports, and the caption
// drag it runs as a window manager does.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/core/input.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/window_test_support.h"

using namespace window_test;
using platform::InputMouseButton;
using platform::InputMouseMove;
using platform::MouseButton;

namespace {

class OffscreenDesktopTest : public WindowTest {};

std::vector<Recorded> Of(HWND hwnd) {
  std::vector<Recorded> only;
  for (const Recorded& r : Log()) {
    if (r.hwnd == hwnd) only.push_back(r);
  }
  return only;
}

// Messages about activation and focus only.
std::vector<Recorded> ActivationOf(HWND hwnd) {
  std::vector<Recorded> only;
  for (const Recorded& r : Of(hwnd)) {
    if (r.message == WM_ACTIVATE || r.message == WM_NCACTIVATE || r.message == WM_ACTIVATEAPP ||
        r.message == WM_SETFOCUS || r.message == WM_KILLFOCUS) {
      only.push_back(r);
    }
  }
  return only;
}

TEST_F(OffscreenDesktopTest, TheDesktopFocusFollowsActivationAndIsLostWithTheWindow) {
  HWND a = CreateRecorder(WS_POPUP, RECT{0, 0, 100, 100});
  HWND b = CreateRecorder(WS_POPUP, RECT{200, 0, 300, 100});
  HWND c = CreateRecorder(WS_POPUP, RECT{400, 0, 500, 100});
  HWND quiet = CreateRecorder(WS_POPUP, RECT{600, 0, 700, 100}, nullptr, WS_EX_NOACTIVATE);
  struct Step {
    const char* what;
    std::function<void()> act;
    HWND focused;  // the desktop's focus after the step
    HWND active;  // the core's active window after the step
  };
  const std::vector<Step> steps = {
      {"show a", [&] { ShowWindow(a, SW_SHOW); }, a, a},
      {"show b", [&] { ShowWindow(b, SW_SHOW); }, b, b},
      {"show c without activation", [&] { ShowWindow(c, SW_SHOWNOACTIVATE); }, b, b},
      {"a to the foreground", [&] { SetForegroundWindow(a); }, a, a},
      {"show a never-activated window", [&] { ShowWindow(quiet, SW_SHOW); }, a, a},
      {"hide a: the next in the stacking order takes over", [&] { ShowWindow(a, SW_HIDE); }, b, b},
      {"activate c", [&] { SetActiveWindow(c); }, c, c},
      {"minimise c", [&] { ShowWindow(c, SW_MINIMIZE); }, b, b},
      {"destroy b: nothing left to activate", [&] { DestroyWindow(b); }, nullptr, nullptr},
  };
  for (const Step& step : steps) {
    step.act();
    Pump();
    EXPECT_EQ(platform::offscreen::FocusedWindow(), step.focused) << step.what;
    EXPECT_EQ(GetActiveWindow(), step.active) << step.what;
  }
}

TEST_F(OffscreenDesktopTest, FocusReportsAddNoMessagesToTheActivationTables) {
  // Every change below is also reported by the desktop; the reports arrive after the core made
  // the change itself and must leave the tables as they are.
  HWND a = CreateRecorder(WS_POPUP, RECT{0, 0, 100, 100});
  HWND b = CreateRecorder(WS_POPUP, RECT{200, 0, 300, 100});
  ShowWindow(a, SW_SHOW);
  Pump();
  Log().clear();
  ShowWindow(b, SW_SHOW);
  Pump();
  EXPECT_TRUE(MatchesSequence(ActivationOf(a), {{WM_NCACTIVATE, FALSE}, {WM_ACTIVATE, WA_INACTIVE}, {WM_KILLFOCUS}}));
  EXPECT_TRUE(MatchesSequence(ActivationOf(b), {{WM_NCACTIVATE, TRUE}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS}}));
  Log().clear();
  // Two changes before the queue is pumped: the reports of the first are stale when handled.
  ShowWindow(b, SW_HIDE);
  SetForegroundWindow(b);
  ShowWindow(b, SW_SHOW);
  SetForegroundWindow(a);
  Pump();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(platform::offscreen::FocusedWindow(), a);
  EXPECT_TRUE(MatchesSequence(ActivationOf(a), {{WM_NCACTIVATE, TRUE}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS},
                                                {WM_NCACTIVATE, FALSE}, {WM_ACTIVATE, WA_INACTIVE}, {WM_KILLFOCUS},
                                                {WM_NCACTIVATE, TRUE}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS}}));
  Log().clear();
  // The desktop taking the focus away (another program's window) deactivates; giving it back
  // activates.
  platform::InputNativeFocusChanged(a, false);
  Pump();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_TRUE(MatchesSequence(ActivationOf(a), {{WM_NCACTIVATE, FALSE},
                                                {WM_ACTIVATE, WA_INACTIVE},
                                                {WM_ACTIVATEAPP, FALSE},
                                                {WM_KILLFOCUS}}));
}

// A window whose every spot is caption; it tells when the move loop has begun.
std::mutex g_moveLock;
std::condition_variable g_moveChanged;
bool g_inMove = false;

LRESULT CaptionProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Recorded{hwnd, msg, wParam, lParam});
  if (msg == WM_NCHITTEST) return HTCAPTION;
  if (msg == WM_ENTERSIZEMOVE || msg == WM_EXITSIZEMOVE) {
    std::lock_guard<std::mutex> guard(g_moveLock);
    g_inMove = msg == WM_ENTERSIZEMOVE;
    g_moveChanged.notify_all();
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(OffscreenDesktopTest, TheDesktopMovesACaptionDragUntilTheRelease) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &CaptionProc;
  wc.lpszClassName = L"DesktopMovedWindow";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"DesktopMovedWindow", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  Pump();
  InputMouseMove(POINT{150, 120});
  Pump();
  {
    std::lock_guard<std::mutex> guard(g_moveLock);
    g_inMove = false;
  }
  // The user: presses on the caption, drags once the desktop holds the window, releases.
  std::thread user([hwnd] {
    InputMouseButton(MouseButton::Left, true, POINT{150, 120});
    {
      std::unique_lock<std::mutex> lk(g_moveLock);
      g_moveChanged.wait(lk, [] { return g_inMove; });
    }
    while (platform::offscreen::SystemMoveWindow() != hwnd) std::this_thread::yield();
    InputMouseMove(POINT{170, 140});
    InputMouseMove(POINT{250, 190});
    InputMouseButton(MouseButton::Left, false, POINT{260, 200});
  });
  Log().clear();
  MSG msg;
  bool ended = false;
  while (!ended && GetMessageW(&msg, nullptr, 0, 0)) {
    DispatchMessageW(&msg);  // the press runs the move loop inside
    for (const Recorded& r : Log()) ended |= r.message == WM_EXITSIZEMOVE;
  }
  user.join();
  Pump();
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 210);  // moved by the pointer's 110, 80
  EXPECT_EQ(r.top, 180);
  EXPECT_EQ(r.right, 410);
  EXPECT_EQ(r.bottom, 280);
  const RECT native = platform::offscreen::NativeRect(hwnd);
  EXPECT_TRUE(EqualRect(&native, &r));
  EXPECT_EQ(platform::offscreen::SystemMoveWindow(), nullptr);
  std::vector<Recorded> table;
  for (const Recorded& rec : Of(hwnd)) {
    if (rec.message == WM_NCLBUTTONDOWN || rec.message == WM_SYSCOMMAND || rec.message == WM_ENTERSIZEMOVE ||
        rec.message == WM_EXITSIZEMOVE || rec.message == WM_MOVE || rec.message == WM_MOUSEMOVE ||
        rec.message == WM_NCMOUSEMOVE || rec.message == WM_LBUTTONUP || rec.message == WM_NCLBUTTONUP) {
      table.push_back(rec);
    }
  }
  // The pointer belongs to the desktop during the drag: no mouse messages, one move for each
  // position the desktop gave the window, all before the end of the move.
  EXPECT_TRUE(MatchesSequence(table, {{WM_NCLBUTTONDOWN, HTCAPTION},
                                      {WM_SYSCOMMAND, SC_MOVE + HTCAPTION},
                                      {WM_ENTERSIZEMOVE},
                                      {WM_MOVE},
                                      {WM_MOVE},
                                      {WM_MOVE},
                                      {WM_EXITSIZEMOVE}}));
  if (!table.empty()) {
    // The last WM_MOVE carries the final client origin.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
      if (it->message != WM_MOVE) continue;
      EXPECT_EQ(it->lParam, MAKELPARAM(210, 180));
      break;
    }
  }
}

LRESULT HideOnMoveProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Recorded{hwnd, msg, wParam, lParam});
  if (msg == WM_MOVE) ShowWindow(hwnd, SW_HIDE);  // the first move the desktop makes
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(OffscreenDesktopTest, HidingTheWindowEndsItsDrag) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &HideOnMoveProc;
  wc.lpszClassName = L"HideOnMoveWindow";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"HideOnMoveWindow", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  Pump();
  InputMouseMove(POINT{150, 120});
  InputMouseButton(MouseButton::Left, true, POINT{150, 120});
  Pump();
  // A move asked from the window's own press handler; the window hides itself on the first move,
  // which must end the drag while the button is still down.
  std::thread user([hwnd] {
    while (platform::offscreen::SystemMoveWindow() != hwnd) std::this_thread::yield();
    InputMouseMove(POINT{160, 130});
  });
  Log().clear();
  SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(150, 120));  // returns when the move ends
  user.join();
  EXPECT_EQ(platform::offscreen::SystemMoveWindow(), nullptr);
  EXPECT_FALSE(platform::offscreen::IsShown(hwnd));
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 110);
  bool exited = false;
  for (const Recorded& rec : Log()) exited |= rec.message == WM_EXITSIZEMOVE;
  EXPECT_TRUE(exited);
  InputMouseButton(MouseButton::Left, false, POINT{160, 130});
}

}  // namespace
