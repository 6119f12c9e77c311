// Message sequences of the windowing core on the offscreen backend, as tables of the messages a
// window procedure receives, in order.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/input.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/window_test_support.h"

using namespace window_test;
using platform::InputMouseButton;
using platform::InputMouseMove;
using platform::MouseButton;

namespace {

// Adds nothing to WindowTest; each test here runs on the base fixture's setup and reads the shared
// message log it fills.
class MessageSequenceTest : public WindowTest {};

// Keeps the log's entries for one window in their original order, so tests whose input also
// reaches other windows, or whose window got messages from earlier steps, can match only that
// window's sequence.
std::vector<Recorded> Of(HWND hwnd) {
  std::vector<Recorded> only;
  for (const Recorded& r : Log()) {
    if (r.hwnd == hwnd) only.push_back(r);
  }
  return only;
}

// A hidden popup that is shown and activated gets these, in order: the activation messages and
// WM_SETFOCUS arrive between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. Shared by visible
// creation and an explicit SW_SHOW.
const std::vector<Expected> kShowActivates = {
    {WM_SHOWWINDOW, TRUE}, {WM_WINDOWPOSCHANGING}, {WM_ACTIVATEAPP, TRUE}, {WM_NCACTIVATE, TRUE},
    {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS}, {WM_WINDOWPOSCHANGED}};

// An overlapped window is asked for its size limits (WM_GETMINMAXINFO) before WM_NCCREATE; a popup
// is not. Neither style includes WS_VISIBLE, so no show messages follow and the window stays
// hidden.
TEST_F(MessageSequenceTest, CreationSendsTheCreateMessagesInOrder) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<Expected> want;
  };
  const std::vector<Case> cases = {
      {"popup", WS_POPUP, {{WM_NCCREATE}, {WM_NCCALCSIZE}, {WM_CREATE}, {WM_SIZE, SIZE_RESTORED}, {WM_MOVE}}},
      {"overlapped", WS_OVERLAPPED,
       {{WM_GETMINMAXINFO}, {WM_NCCREATE}, {WM_NCCALCSIZE}, {WM_CREATE}, {WM_SIZE, SIZE_RESTORED}, {WM_MOVE}}},
  };
  for (const Case& c : cases) {
    Log().clear();
    HWND hwnd = CreateRecorder(c.style, RECT{10, 20, 110, 70});
    ASSERT_NE(hwnd, nullptr) << c.name;
    EXPECT_TRUE(MatchesSequence(Log(), c.want)) << c.name;
    // The table's sequences end with WM_SIZE then WM_MOVE, so the second-to-last entry is the
    // WM_SIZE: its lParam packs the client size, 110 - 10 = 100 by 70 - 20 = 50, the whole window
    // rect, so these styles get no non-client area.
    const Recorded& size = Log()[Log().size() - 2];
    EXPECT_EQ(size.lParam, MAKELPARAM(100, 50)) << c.name;
    // WM_MOVE's lParam packs the client origin, here the rect's (10, 20).
    EXPECT_EQ(Log().back().lParam, MAKELPARAM(10, 20)) << c.name;
    EXPECT_FALSE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
  }
}

TEST_F(MessageSequenceTest, VisibleCreationShowsAndActivatesThenPaints) {
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  ASSERT_NE(hwnd, nullptr);
  // WM_SIZE is matched on the message alone here; its wParam is not checked.
  std::vector<Expected> want = {{WM_NCCREATE}, {WM_NCCALCSIZE}, {WM_CREATE}, {WM_SIZE}, {WM_MOVE}};
  want.insert(want.end(), kShowActivates.begin(), kShowActivates.end());
  EXPECT_TRUE(MatchesSequence(Log(), want));
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(GetForegroundWindow(), hwnd);
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_TRUE(platform::offscreen::IsShown(hwnd));
  Log().clear();
  // The first pump delivers the pending paint, with the background erase logged after WM_PAINT.
  Pump();
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_PAINT}, {WM_ERASEBKGND}}));
  Log().clear();
  Pump();
  EXPECT_TRUE(Log().empty()) << "a validated window is not painted again";
}

// ShowWindow returns the previous visibility, so each call's result shows whether the window was
// visible before it.
TEST_F(MessageSequenceTest, ShowAndHideSequences) {
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 50, 50});
  Log().clear();
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(MatchesSequence(Log(), kShowActivates));
  Log().clear();
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW)) << "already visible: nothing happens";
  EXPECT_TRUE(Log().empty());
  // Hiding reverses the show order: WM_WINDOWPOSCHANGED comes before the deactivation messages,
  // and the app loses activation because no other window takes over.
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_SHOWWINDOW, FALSE},
                                      {WM_WINDOWPOSCHANGING},
                                      {WM_WINDOWPOSCHANGED},
                                      {WM_NCACTIVATE, FALSE},
                                      {WM_ACTIVATE, WA_INACTIVE},
                                      {WM_ACTIVATEAPP, FALSE},
                                      {WM_KILLFOCUS}}));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(platform::offscreen::IsShown(hwnd));
  Log().clear();
  // Hiding an already hidden window returns FALSE and sends nothing.
  EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_TRUE(Log().empty());
  Log().clear();
  // SW_SHOWNOACTIVATE shows without any activation or focus messages, so no window becomes active.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNOACTIVATE));
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_SHOWWINDOW, TRUE}, {WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}}));
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(MessageSequenceTest, MoveAndSizeSequences) {
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 50, 50});
  struct Case {
    int x, y, cx, cy;
    std::vector<Expected> want;
  };
  // The window starts at (0, 0) 50 x 50: the first case changes only the position, the second only
  // the size, the third both (WM_MOVE before WM_SIZE), and the fourth repeats the third, so only
  // the changing/changed pair is sent.
  const std::vector<Case> cases = {
      {10, 10, 50, 50, {{WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}, {WM_MOVE}}},
      {10, 10, 80, 60, {{WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}, {WM_SIZE, SIZE_RESTORED}}},
      {30, 40, 20, 20, {{WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}, {WM_MOVE}, {WM_SIZE, SIZE_RESTORED}}},
      {30, 40, 20, 20, {{WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}}},
  };
  for (const Case& c : cases) {
    Log().clear();
    EXPECT_TRUE(MoveWindow(hwnd, c.x, c.y, c.cx, c.cy, TRUE));
    EXPECT_TRUE(MatchesSequence(Log(), c.want)) << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, c.x);
    EXPECT_EQ(r.bottom, c.y + c.cy);
    // The backend's own record of the window must match what GetWindowRect reports after each
    // move.
    const RECT native = platform::offscreen::NativeRect(hwnd);
    EXPECT_EQ(native.right, c.x + c.cx) << "the backend follows";
  }
}

TEST_F(MessageSequenceTest, MinMaxInfoLimitsAnOverlappedWindow) {
  // Static so the capture-less static Proc below can read it.
  static LONG maxWidth = 120;
  struct Limited {
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
      // Caps the width the window may take, then lets the default procedure finish the message.
      if (msg == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize.x = maxWidth;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
  };
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Limited::Proc;
  wc.lpszClassName = L"LimitedWindow";
  RegisterClassW(&wc);
  // Asks for a width of 300; the limit of 120 applies already during creation.
  HWND hwnd = CreateWindowExW(0, L"LimitedWindow", L"", WS_OVERLAPPED, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 120) << "clamped at creation";
  // A later resize to 500 goes through the same limit.
  SetWindowPos(hwnd, nullptr, 0, 0, 500, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 120) << "clamped by the default WM_WINDOWPOSCHANGING";
}

TEST_F(MessageSequenceTest, ActivationMovesBetweenWindows) {
  HWND a = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  HWND b = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{100, 0, 150, 50});
  // b was shown last, so it holds the activation.
  EXPECT_EQ(GetActiveWindow(), b);
  Log().clear();
  // SetActiveWindow returns the window that was active before. The old window is deactivated
  // first, then the new one activated, then focus moves; no WM_ACTIVATEAPP is sent since the
  // program stays active.
  EXPECT_EQ(SetActiveWindow(a), b);
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_NCACTIVATE, FALSE, b},
                                      {WM_ACTIVATE, WA_INACTIVE, b},
                                      {WM_NCACTIVATE, TRUE, a},
                                      {WM_ACTIVATE, WA_ACTIVE, a},
                                      {WM_KILLFOCUS, std::nullopt, b},
                                      {WM_SETFOCUS, std::nullopt, a}}));
  // Entry 3 is a's WM_ACTIVATE; its lParam carries the window that lost activation.
  EXPECT_EQ(static_cast<HWND>(reinterpret_cast<HWND>(Log()[3].lParam)), b) << "WM_ACTIVATE names the other window";
  EXPECT_EQ(platform::offscreen::StackingOrder().front(), a) << "the activated window is raised";
}

TEST_F(MessageSequenceTest, ClickOnAnInactiveWindowActivatesItFirst) {
  HWND a = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  HWND b = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{100, 0, 150, 50});
  Pump();
  Log().clear();
  // (10, 10) on screen lies inside a, which starts at the origin; the press first moves the
  // pointer there, then asks WM_MOUSEACTIVATE, activates a with WA_CLICKACTIVE, and only then
  // delivers the button-down.
  InputMouseButton(MouseButton::Left, true, POINT{10, 10});
  Pump();
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_MOUSEMOVE, std::nullopt, a},
                                      {WM_MOUSEACTIVATE, std::nullopt, a},
                                      {WM_NCACTIVATE, FALSE, b},
                                      {WM_ACTIVATE, WA_INACTIVE, b},
                                      {WM_NCACTIVATE, TRUE, a},
                                      {WM_ACTIVATE, WA_CLICKACTIVE, a},
                                      {WM_KILLFOCUS, std::nullopt, b},
                                      {WM_SETFOCUS, std::nullopt, a},
                                      {WM_LBUTTONDOWN, MK_LBUTTON, a}}));
  // a sits at the screen origin, so the client point equals the screen point.
  EXPECT_EQ(Log().back().lParam, MAKELPARAM(10, 10));
  // Releases the button so no held button carries into later input.
  InputMouseButton(MouseButton::Left, false, POINT{10, 10});
}

TEST_F(MessageSequenceTest, PostedCloseDestroysTheWindow) {
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  Pump();
  Log().clear();
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  Pump();
  // The default WM_CLOSE destroys the window; being shown, it is hidden and deactivated before
  // WM_DESTROY.
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_CLOSE},
                                      {WM_WINDOWPOSCHANGING},
                                      {WM_WINDOWPOSCHANGED},
                                      {WM_NCACTIVATE, FALSE},
                                      {WM_ACTIVATE, WA_INACTIVE},
                                      {WM_ACTIVATEAPP, FALSE},
                                      {WM_KILLFOCUS},
                                      {WM_DESTROY},
                                      {WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(platform::offscreen::IsShown(hwnd));
}

TEST_F(MessageSequenceTest, DestroyGoesParentFirstThenChildrenFirst) {
  HWND parent = CreateRecorder(WS_POPUP, RECT{0, 0, 100, 100});
  HWND child = CreateRecorder(WS_CHILD, RECT{10, 10, 20, 20}, parent);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
  Log().clear();
  DestroyWindow(parent);
  // WM_DESTROY goes parent before child, WM_NCDESTROY child before parent, so a parent's final
  // cleanup runs after all its children are gone.
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_DESTROY, std::nullopt, parent},
                                      {WM_DESTROY, std::nullopt, child},
                                      {WM_NCDESTROY, std::nullopt, child},
                                      {WM_NCDESTROY, std::nullopt, parent}}));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(MessageSequenceTest, OwnedWindowsAreDestroyedWithTheirOwner) {
  HWND owner = CreateRecorder(WS_POPUP, RECT{0, 0, 100, 100});
  // Passing the first window for a WS_POPUP makes it the owner rather than a parent.
  HWND owned = CreateRecorder(WS_POPUP, RECT{0, 0, 10, 10}, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner) << "a popup's parent is its owner";
  Log().clear();
  DestroyWindow(owner);
  // An owned window is destroyed completely before its owner gets WM_DESTROY.
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_DESTROY, std::nullopt, owned},
                                      {WM_NCDESTROY, std::nullopt, owned},
                                      {WM_DESTROY, std::nullopt, owner},
                                      {WM_NCDESTROY, std::nullopt, owner}}));
}

TEST_F(MessageSequenceTest, CaptureKeepsTheLeaveUntilReleased) {
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
  Pump();
  InputMouseMove(POINT{150, 150});
  Pump();
  // The pointer is inside the window (150, 150) when leave tracking begins, so no leave is posted
  // yet.
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  // SetCapture returns the previous capture window, none here; the backend's pointer grab follows
  // the capture.
  EXPECT_EQ(SetCapture(hwnd), nullptr);
  EXPECT_EQ(GetCapture(), hwnd);
  EXPECT_EQ(platform::offscreen::PointerGrab(), hwnd);
  Log().clear();
  // (400, 420) is outside the window, yet the capture still receives the move, in client
  // coordinates 400 - 100 = 300 and 420 - 100 = 320.
  InputMouseMove(POINT{400, 420});
  Pump();
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_MOUSEMOVE}})) << "the capture gets the move; no leave yet";
  EXPECT_EQ(Log().back().lParam, MAKELPARAM(300, 320));
  Log().clear();
  // Releasing the capture sends WM_CAPTURECHANGED and then delivers the leave that was held back
  // while captured.
  ReleaseCapture();
  Pump();
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_CAPTURECHANGED}, {WM_MOUSELEAVE}}));
  EXPECT_EQ(platform::offscreen::PointerGrab(), nullptr);
  Log().clear();
  // The leave ended the tracking and nothing holds the capture, so a move outside reaches no
  // recorded window.
  InputMouseMove(POINT{410, 420});
  Pump();
  EXPECT_TRUE(Log().empty()) << "outside and untracked";
}

TEST_F(MessageSequenceTest, HidingDisablingOrDestroyingTheCaptureWindowEndsTheCapture) {
  enum class Holder { Parent, Child };
  enum class Action { Hide, Disable, Destroy };
  struct Case {
    const char* name;
    Holder holder;
    Action action;
    // Expected landmarks of the parent (P) and the child (C), in order.
    std::vector<std::pair<UINT, char>> want;
    // Only the last case creates the parent hidden, to show that a hidden window skips the
    // WM_WINDOWPOSCHANGED of being hidden.
    bool shown = true;  // the parent
  };
  const std::vector<Case> cases = {
      {"hiding the capture window", Holder::Parent, Action::Hide,
       {{WM_SHOWWINDOW, 'P'}, {WM_CAPTURECHANGED, 'P'}, {WM_WINDOWPOSCHANGED, 'P'}}},
      {"hiding the parent of the capture window", Holder::Child, Action::Hide,
       {{WM_SHOWWINDOW, 'P'}, {WM_CAPTURECHANGED, 'C'}, {WM_WINDOWPOSCHANGED, 'P'}}},
      {"disabling the capture window", Holder::Parent, Action::Disable,
       {{WM_CANCELMODE, 'P'}, {WM_CAPTURECHANGED, 'P'}, {WM_ENABLE, 'P'}}},
      {"disabling the parent of the capture window", Holder::Child, Action::Disable,
       {{WM_CANCELMODE, 'P'}, {WM_CAPTURECHANGED, 'C'}, {WM_ENABLE, 'P'}}},
      // A shown window is hidden first on its way out.
      {"destroying the capture window", Holder::Parent, Action::Destroy,
       {{WM_CAPTURECHANGED, 'P'}, {WM_WINDOWPOSCHANGED, 'P'}, {WM_DESTROY, 'P'}, {WM_DESTROY, 'C'}}},
      {"destroying the parent of the capture window", Holder::Child, Action::Destroy,
       {{WM_CAPTURECHANGED, 'C'}, {WM_WINDOWPOSCHANGED, 'P'}, {WM_DESTROY, 'P'}, {WM_DESTROY, 'C'}}},
      {"destroying the hidden parent of the capture window", Holder::Child, Action::Destroy,
       {{WM_CAPTURECHANGED, 'C'}, {WM_DESTROY, 'P'}, {WM_DESTROY, 'C'}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = CreateRecorder(WS_POPUP | (c.shown ? WS_VISIBLE : 0), RECT{100, 100, 300, 300});
    // The child is always created visible; only the parent's visibility varies.
    HWND child = CreateRecorder(WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, parent);
    ASSERT_NE(child, nullptr);
    Pump();
    HWND holder = c.holder == Holder::Parent ? parent : child;
    SetCapture(holder);
    ASSERT_EQ(GetCapture(), holder);
    Log().clear();
    switch (c.action) {
      case Action::Hide:
        ShowWindow(parent, SW_HIDE);
        break;
      case Action::Disable:
        EnableWindow(parent, FALSE);
        break;
      case Action::Destroy:
        DestroyWindow(parent);
        break;
    }
    // Reduces the log to the landmark messages of the two windows, tagged P or C, so activation
    // and other traffic does not affect the comparison.
    std::vector<std::pair<UINT, char>> got;
    for (const Recorded& r : Log()) {
      const bool landmark = r.message == WM_SHOWWINDOW || r.message == WM_CAPTURECHANGED ||
                            r.message == WM_WINDOWPOSCHANGED || r.message == WM_CANCELMODE ||
                            r.message == WM_ENABLE || r.message == WM_DESTROY;
      if (landmark && (r.hwnd == parent || r.hwnd == child)) got.emplace_back(r.message, r.hwnd == parent ? 'P' : 'C');
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(platform::offscreen::PointerGrab(), nullptr) << "the display's grab goes with the capture";
    // Hide and disable cases leave the parent alive; destroying it here keeps windows from piling
    // up across cases.
    if (IsWindow(parent)) DestroyWindow(parent);
  }
}

TEST_F(MessageSequenceTest, HidingAnotherWindowKeepsTheCapture) {
  HWND holder = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
  HWND other = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{400, 100, 500, 200});
  Pump();
  SetCapture(holder);
  Log().clear();
  // Hiding, disabling and destroying a window that neither holds nor contains the capture must
  // leave it untouched.
  ShowWindow(other, SW_HIDE);
  EnableWindow(other, FALSE);
  DestroyWindow(other);
  EXPECT_EQ(GetCapture(), holder);
  // MessageName makes a failure show which message was unexpected.
  for (const Recorded& r : Log()) EXPECT_NE(r.message, WM_CAPTURECHANGED) << MessageName(r.message);
  ReleaseCapture();
}

TEST_F(MessageSequenceTest, LeavingATrackedWindowPostsOneLeave) {
  HWND a = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  HWND b = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{50, 0, 100, 50});
  Pump();
  InputMouseMove(POINT{10, 10});
  Pump();
  // The pointer is over a at (10, 10) when tracking starts.
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, a, 0};
  TrackMouseEvent(&tme);
  Log().clear();
  // b spans x 50 to 100, so both moves are over b; they are queued before one pump, and a gets a
  // single leave.
  InputMouseMove(POINT{60, 10});
  InputMouseMove(POINT{70, 10});
  Pump();
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_MOUSELEAVE, std::nullopt, a}, {WM_MOUSEMOVE, std::nullopt, b}}));
  // Tracking a window the pointer is not over posts the leave at once.
  Log().clear();
  // The earlier leave ended the tracking; this repeats the same request while the pointer is over
  // b.
  TrackMouseEvent(&tme);
  Pump();
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_MOUSELEAVE, std::nullopt, a}}));
}

TEST_F(MessageSequenceTest, HoverArrivesAfterTheHoverTime) {
  // With manual time the clock moves only through AdvanceTime, so the hover timeout can be stepped
  // exactly.
  platform::offscreen::UseManualTime(true);
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  Pump();
  InputMouseMove(POINT{30, 40});
  Pump();
  // A hover time of 30 ms together with leave tracking.
  TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER | TME_LEAVE, hwnd, 30};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  Log().clear();
  MSG msg;
  // At 29 ms nothing is queued; one more millisecond makes the hover due.
  platform::offscreen::AdvanceTime(29);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "not due yet";
  platform::offscreen::AdvanceTime(1);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_MOUSEHOVER);
  // The hover carries the client point; the window sits at the origin, so it matches the pointer
  // (30, 40).
  EXPECT_EQ(msg.lParam, MAKELPARAM(30, 40));
  // TME_QUERY fills the structure with the current tracking; only TME_LEAVE remains set.
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  TrackMouseEvent(&query);
  EXPECT_EQ(query.dwFlags, TME_LEAVE) << "hover tracking ends with its message; leave stays";
}

TEST_F(MessageSequenceTest, DoubleClicksOnlyForClassesThatAskForThem) {
  struct Case {
    const wchar_t* cls;
    UINT second;
  };
  // Windows of RecorderClass are expected to turn the second press into WM_LBUTTONDBLCLK;
  // PlainRecorderClass windows get a second plain WM_LBUTTONDOWN.
  for (const Case& c : {Case{RecorderClass(), WM_LBUTTONDBLCLK}, Case{PlainRecorderClass(), WM_LBUTTONDOWN}}) {
    HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0, c.cls);
    Pump();
    InputMouseMove(POINT{20, 20});
    Pump();
    Log().clear();
    // Both clicks are queued at the same point before one pump, so they fall within any
    // double-click interval.
    for (int i = 0; i < 2; ++i) {
      InputMouseButton(MouseButton::Left, true, POINT{20, 20});
      InputMouseButton(MouseButton::Left, false, POINT{20, 20});
    }
    Pump();
    EXPECT_TRUE(MatchesSequence(Of(hwnd), {{WM_LBUTTONDOWN}, {WM_LBUTTONUP}, {c.second}, {WM_LBUTTONUP}}));
    DestroyWindow(hwnd);
  }
}

TEST_F(MessageSequenceTest, KeysGoToTheFocusAndTranslateIntoCharacters) {
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  Pump();
  Log().clear();
  // The third argument gives the character the key produces; WM_CHAR is delivered between the
  // key's down and up.
  platform::InputKey('A', true, L'a');
  platform::InputKey('A', false);
  Pump();
  EXPECT_TRUE(MatchesSequence(Of(hwnd), {{WM_KEYDOWN, 'A'}, {WM_CHAR, L'a'}, {WM_KEYUP, 'A'}}));
  // After the release the key's down bit (0x8000) is clear.
  EXPECT_EQ(GetKeyState('A') & 0x8000, 0);
  Log().clear();
  // Enter produces '\r' without a character being passed.
  platform::InputKey(VK_RETURN, true);
  platform::InputKey(VK_RETURN, false);
  Pump();
  EXPECT_TRUE(MatchesSequence(Of(hwnd), {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, L'\r'}, {WM_KEYUP, VK_RETURN}}));
  platform::InputKey(VK_SHIFT, true);
  // Both key state queries reflect the press at once, without a pump in between.
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT), 0);
  platform::InputKey(VK_SHIFT, false);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
}

TEST_F(MessageSequenceTest, AltF4ClosesTheActiveWindowByDefault) {
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  Pump();
  platform::InputKey(VK_MENU, true);
  platform::InputKey(VK_F4, true);
  platform::InputKey(VK_F4, false);
  platform::InputKey(VK_MENU, false);
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  bool sawSysCommand = false;
  // Scans the whole log, since destruction adds many messages around the close command.
  for (const Recorded& r : Log()) sawSysCommand |= r.message == WM_SYSCOMMAND && r.wParam == SC_CLOSE;
  EXPECT_TRUE(sawSysCommand);
}

TEST_F(MessageSequenceTest, CaptionDragMovesTheWindowWithThePointer) {
  struct Caption {
    // Logs every message itself and reports the whole window as caption, so any press there starts
    // a move.
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
      Log().push_back(Recorded{hwnd, msg, wParam, lParam});
      if (msg == WM_NCHITTEST) return HTCAPTION;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
  };
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Caption::Proc;
  wc.lpszClassName = L"CaptionWindow";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"CaptionWindow", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  Pump();
  InputMouseMove(POINT{150, 120});
  InputMouseButton(MouseButton::Left, true, POINT{150, 120});
  // The move loop blocks this thread inside Pump, so the pointer input comes from a second thread.
  std::thread user([hwnd] {
    // The desktop holds the window once the press has begun the move.
    while (platform::offscreen::SystemMoveWindow() != hwnd) std::this_thread::yield();
    InputMouseMove(POINT{170, 140});
    InputMouseMove(POINT{200, 170});
    InputMouseButton(MouseButton::Left, false, POINT{200, 170});
  });
  Log().clear();
  Pump();  // the press starts the move loop, which returns when the button is released
  user.join();
  Pump();
  RECT r;
  GetWindowRect(hwnd, &r);
  // The pointer moved from (150, 120) to (200, 170), 50 each way, so the window moves from (100,
  // 100) to (150, 150).
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 150);
  EXPECT_EQ(platform::offscreen::NativeRect(hwnd).left, 150);
  std::vector<UINT> seen;
  for (const Recorded& rec : Log()) {
    // Only these three are compared; the moves in between may send any number of position
    // messages.
    if (rec.message == WM_NCLBUTTONDOWN || rec.message == WM_ENTERSIZEMOVE || rec.message == WM_EXITSIZEMOVE) {
      seen.push_back(rec.message);
    }
  }
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
}

TEST_F(MessageSequenceTest, CaptionMoveAskedWithAClientPointFollowsThePointerFromWhereItIs) {
  // Skinned windows start the move from their own press handler, passing the client point.
  struct Skinned {
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
      // Hands its client point on as the WM_NCLBUTTONDOWN lParam, although that message carries a
      // screen point.
      if (msg == WM_LBUTTONDOWN) return SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
  };
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Skinned::Proc;
  wc.lpszClassName = L"SkinnedMoveWindow";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"SkinnedMoveWindow", L"", WS_POPUP | WS_VISIBLE, 300, 200, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
  Pump();
  InputMouseMove(POINT{310, 210});  // client point (10, 10)
  InputMouseButton(MouseButton::Left, true, POINT{310, 210});
  std::thread user([hwnd] {
    while (platform::offscreen::SystemMoveWindow() != hwnd) std::this_thread::yield();
    // The pointer moves by (30, 40) from (310, 210).
    InputMouseMove(POINT{340, 250});
    InputMouseButton(MouseButton::Left, false, POINT{340, 250});
  });
  Pump();
  user.join();
  Pump();
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 330);  // moved by the pointer's 30, 40: no jump by the window's own offset
  EXPECT_EQ(r.top, 240);
}

// Runs `move` (a caption press that may enter the move loop) on this thread while `watch` runs on
// another. A loop that does not end by itself is ended there with a release after a generous
// wait, so that a fault fails the test instead of hanging it; true when that release was needed.
bool MoveNeededTheRelease(const std::function<void()>& move, const std::function<void()>& watch) {
  // Shared with the watching thread: whether move() has returned, whether the fallback release was
  // sent, and whether the watch thread is finished.
  std::atomic<bool> moveReturned{false};
  std::atomic<bool> released{false};
  std::atomic<bool> watchDone{false};
  std::thread user([&] {
    watch();
    // The fallback waits up to 20 s for move() to return, polling every 5 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!moveReturned && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!moveReturned) {
      released = true;
      // The release lands at (1600, 50), on no window of ours, so it ends a loop without choosing
      // a target.
      InputMouseButton(MouseButton::Left, false, POINT{1600, 50});
    }
    watchDone = true;
  });
  // Runs on this thread and may block in the move loop until a release arrives.
  move();
  moveReturned = true;
  // What the watch sends this thread's window is handled while it finishes.
  while (!watchDone) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  user.join();
  // False when move() returned without needing the fallback release.
  return released;
}

// Waits up to 20 s for `hwnd` to hold the display's pointer grab (a move the core makes takes
// the capture); false when it never did.
bool WaitForGrab(HWND hwnd, const std::atomic<bool>& stop) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // The grab counts only when it belongs to this window.
    if (platform::offscreen::PointerGrab() == hwnd) return true;
    // Once the press has returned no grab can follow, so waiting stops early.
    if (stop) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST_F(MessageSequenceTest, ACaptionPressOnAHiddenWindowStartsNoMove) {
  // Created without WS_VISIBLE, so the window stays hidden.
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{100, 100, 300, 200});
  Pump();
  // A held button, so a move loop could only end through a release.
  InputMouseButton(MouseButton::Left, true, POINT{1600, 50});  // held, on no window of ours
  Pump();
  Log().clear();
  std::atomic<bool> pressReturned{false};
  const bool released = MoveNeededTheRelease(
      [&] {
        SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
        pressReturned = true;
      },
      [&] { WaitForGrab(hwnd, pressReturned); });
  EXPECT_FALSE(released) << "the move loop waited for a release the hidden window cannot get";
  // No move loop began, so no WM_ENTERSIZEMOVE reached the window.
  for (const Recorded& r : Log()) EXPECT_NE(r.message, WM_ENTERSIZEMOVE);
  // Releases the button held since the start.
  InputMouseButton(MouseButton::Left, false, POINT{1600, 50});
}

TEST_F(MessageSequenceTest, HidingTheWindowEndsAMoveTheCoreMakes) {
  // The desktop does not move a minimised window, so the core follows the pointer itself.
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 200});
  // Minimised, so the move falls to the core instead of the desktop.
  ShowWindow(hwnd, SW_MINIMIZE);
  Pump();
  InputMouseButton(MouseButton::Left, true, POINT{1600, 50});
  Pump();
  std::atomic<bool> pressReturned{false};
  bool grabbed = false;
  const bool released = MoveNeededTheRelease(
      [&] {
        SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
        pressReturned = true;
      },
      [&] {
        // The core's move takes the capture, which shows up as the display's pointer grab.
        grabbed = WaitForGrab(hwnd, pressReturned);
        if (grabbed) ShowWindow(hwnd, SW_HIDE);  // from another thread, as the loop runs
      });
  EXPECT_TRUE(grabbed) << "the core's move took the capture";
  // Hiding the window during the move must end the loop without the fallback release.
  EXPECT_FALSE(released) << "the move of the hidden window went on until the release";
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // Releases the button held since the start so later tests begin with it up.
  InputMouseButton(MouseButton::Left, false, POINT{1600, 50});
}

}  // namespace
