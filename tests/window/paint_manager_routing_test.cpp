// Input routing of the paint manager, driven through the platform's input entry points on the
// offscreen backend: each case builds controls, plays pointer and key input, and compares what
// the controls and the dialog saw with a table.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/window_api.h"
#include "tests/window/dialog_test_support.h"
#include "toolkit/window/rk_timer.h"

using namespace dialog_test;
using platform::MouseButton;

namespace {

class RoutingTest : public window_test::WindowTest {
 protected:
  void TearDown() override {
    Events().clear();
    WindowTest::TearDown();
  }
};

struct RoutingCase {
  const char* name;
  std::function<void(TestDialog&)> build;
  std::function<void(TestDialog&, HWND)> play;
  std::vector<std::string> expected;
};

void MovesOnly(std::vector<std::string>& events) {
  // Moves through the list are logged for every control; keep the table about presses.
  std::vector<std::string> kept;
  for (auto& e : events) {
    if (e.find(":move@") == std::string::npos) kept.push_back(e);
  }
  events.swap(kept);
}

const std::vector<RoutingCase>& Cases() {
  static const std::vector<RoutingCase> cases = {
      {"the later of two overlapping controls takes the press",
       [](TestDialog& d) {
         d.Add(1, "under", 1, CRect(10, 10, 110, 60));
         d.Add(1, "over", 2, CRect(50, 20, 150, 80));
       },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 60, 30);
         Press(w, 60, 30);
         Release(w, 60, 30);
       },
       {"over:ldown@60,30", "over:lup@60,30"}},
      {"areas never take the mouse",
       [](TestDialog& d) { d.Add(0, "area", 1, CRect(10, 10, 110, 60)); },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         Release(w, 20, 20);
       },
       {}},
      {"a release outside reaches the pressed control",
       [](TestDialog& d) { d.Add(1, "button", 1, CRect(10, 10, 60, 40)); },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         MoveTo(w, 200, 150);
         Release(w, 200, 150);
         Press(w, 200, 150);  // the control is no longer under the pointer
         Release(w, 200, 150);
       },
       // The press on the empty spot takes the focus from the button.
       {"button:ldown@20,20", "button:lup@200,150", "button:blur"}},
      {"leaving the window with the button held keeps the pressed control",
       [](TestDialog& d) { d.Add(1, "button", 1, CRect(10, 10, 60, 40)); },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         platform::InputMouseMove(POINT{1000, 900});
         Release(w, 900, 800);
       },
       {"button:ldown@20,20", "button:lup@900,800"}},
      {"a control that claims the raw press stops all routing of it",
       [](TestDialog& d) {
         auto* c = d.Add(1, "claimer", 1, CRect(10, 10, 60, 40));
         c->claimedMessage = WM_LBUTTONDOWN;
       },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
       },
       {}},
      {"a control that declines the mouse is not pressed, but still hears the release",
       [](TestDialog& d) { d.Add(1, "shy", 1, CRect(10, 10, 60, 40))->acceptsMouse = FALSE; },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         Release(w, 20, 20);
       },
       {"shy:lup@20,20"}},
      {"the right button presses and focuses without moving the window",
       [](TestDialog& d) { d.Add(1, "button", 1, CRect(10, 10, 60, 40)); },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20, MouseButton::Right);
         Release(w, 20, 20, MouseButton::Right);
       },
       {"button:rdown@20,20", "button:rup@20,20"}},
      {"deactivation while pressed releases the control at (-1, -1)",
       [](TestDialog& d) { d.Add(1, "button", 1, CRect(10, 10, 60, 40)); },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         PumpModal(d);
         ::SendMessageW(w, WM_NCACTIVATE, FALSE, 0);
       },
       {"button:ldown@20,20", "button:lup@-1,-1"}},
  };
  return cases;
}

TEST_F(RoutingTest, PressesFollowTheTable) {
  for (const RoutingCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    dialog.build = [&](TestDialog& d, CRect) { c.build(d); };
    HWND hwnd = CreateShown(dialog);
    ASSERT_NE(hwnd, nullptr);
    c.play(dialog, hwnd);
    PumpModal(dialog);
    std::vector<std::string> got = Events();
    MovesOnly(got);
    EXPECT_EQ(got, c.expected);
    Events().clear();
    // Leave the pointer and buttons at rest for the next case.
    platform::InputMouseButton(MouseButton::Left, false, POINT{1900, 1070});
    platform::InputMouseButton(MouseButton::Right, false, POINT{1900, 1070});
    platform::InputMouseMove(POINT{1900, 1070});
    PumpModal(dialog);
  }
}

// Presses whose release never reaches the window: it was hidden or disabled while the button was
// held, or another window took the capture. Nothing may stay pressed, the window is not dragged,
// and one click on another control acts. Each case runs on a window that presses activate and on
// one they do not (where no deactivation tells the manager).
TEST_F(RoutingTest, APressWhoseReleaseNeverComesLeavesNothingPressed) {
  const std::vector<RoutingCase> cases = {
      // The window goes while the button is held, so its release reaches no window of ours (on
      // a display the release goes to whatever lies under the pointer). Shown again, one click
      // on another control must act.
      {"a press that hides the window ends there, and the next click acts",
       [](TestDialog& d) {
         d.Add(1, "closer", 1, CRect(10, 10, 60, 40))->onPress = [&d] { ::ShowWindow(d.GetSafeHwnd(), SW_HIDE); };
         d.Add(1, "toggle", 2, CRect(100, 10, 160, 40));
       },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         ::ShowWindow(w, SW_SHOW);
         PumpModal(d);
         MoveTo(w, 120, 20);
         Press(w, 120, 20);
         Release(w, 120, 20);
       },
       {"closer:ldown@20,20", "closer:lup@-1,-1", "closer:blur", "toggle:ldown@120,20", "toggle:lup@120,20"}},
      {"the dialog's own press handler hides the window: nothing is pressed, and the next click acts",
       [](TestDialog& d) {
         d.Add(1, "closer", 1, CRect(10, 10, 60, 40));
         d.Add(1, "toggle", 2, CRect(100, 10, 160, 40));
         d.onLButtonDown = [](TestDialog& dialog, CPoint point) {
           if (point.x < 60) ::ShowWindow(dialog.GetSafeHwnd(), SW_HIDE);
         };
       },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         ::ShowWindow(w, SW_SHOW);
         PumpModal(d);
         MoveTo(w, 120, 20);
         Press(w, 120, 20);
         Release(w, 120, 20);
       },
       {"toggle:ldown@120,20", "toggle:lup@120,20"}},
      {"disabling the window while pressed releases the control, and the next click acts",
       [](TestDialog& d) {
         d.Add(1, "button", 1, CRect(10, 10, 60, 40));
         d.Add(1, "toggle", 2, CRect(100, 10, 160, 40));
       },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         ::EnableWindow(w, FALSE);
         Release(w, 20, 20);  // a disabled window gets none
         ::EnableWindow(w, TRUE);
         PumpModal(d);
         MoveTo(w, 120, 20);
         Press(w, 120, 20);
         Release(w, 120, 20);
       },
       {"button:ldown@20,20", "button:lup@-1,-1", "button:blur", "toggle:ldown@120,20", "toggle:lup@120,20"}},
      {"another window taking the capture releases the pressed control, and the next click acts",
       [](TestDialog& d) {
         d.Add(1, "button", 1, CRect(10, 10, 60, 40));
         d.Add(1, "toggle", 2, CRect(100, 10, 160, 40));
       },
       [](TestDialog& d, HWND w) {
         MoveTo(w, 20, 20);
         Press(w, 20, 20);
         // Not activated by showing: the window keeps the activation, so only the capture tells.
         HWND other = window_test::CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{900, 700, 950, 750}, nullptr,
                                                  WS_EX_NOACTIVATE);
         ::SetCapture(other);
         Release(w, 20, 20);  // goes to the capture
         ::ReleaseCapture();
         ::DestroyWindow(other);
         PumpModal(d);
         MoveTo(w, 120, 20);
         Press(w, 120, 20);
         Release(w, 120, 20);
       },
       {"button:ldown@20,20", "button:lup@-1,-1", "button:blur", "toggle:ldown@120,20", "toggle:lup@120,20"}},
  };
  for (DWORD exStyle : {DWORD{0}, DWORD{WS_EX_NOACTIVATE}}) {
    for (const RoutingCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (exStyle ? ", on a window that is not activated" : ""));
      TestDialog dialog;
      dialog.build = [&](TestDialog& d, CRect) { c.build(d); };
      HWND hwnd = CreateShown(dialog, exStyle);
      ASSERT_NE(hwnd, nullptr);
      HWND elsewhere = nullptr;
      if (exStyle & WS_EX_NOACTIVATE) {
        elsewhere = window_test::CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{1500, 900, 1550, 950});
        PumpModal(dialog);
        ASSERT_NE(::GetActiveWindow(), hwnd);
      }
      c.play(dialog, hwnd);
      PumpModal(dialog);
      std::vector<std::string> got = Events();
      MovesOnly(got);
      EXPECT_EQ(got, c.expected);
      EXPECT_EQ(dialog.captionPresses, 0) << "the window was dragged";
      EXPECT_FALSE(dialog.GetPaintManager().IsPressed());
      EXPECT_FALSE(dialog.GetPaintManager().IsCaptured());
      Events().clear();
      platform::InputMouseButton(MouseButton::Left, false, POINT{1900, 1070});
      platform::InputMouseMove(POINT{1900, 1070});
      PumpModal(dialog);
      if (elsewhere != nullptr) ::DestroyWindow(elsewhere);
    }
  }
}

TEST_F(RoutingTest, PressOnAnEmptySpotMovesTheWindowOnlyWhenDragIsOn) {
  for (BOOL drag : {TRUE, FALSE}) {
    SCOPED_TRACE(drag ? "drag on" : "drag off");
    TestDialog dialog;
    dialog.build = [](TestDialog& d, CRect) { d.Add(1, "shy", 1, CRect(10, 10, 60, 40))->acceptsMouse = FALSE; };
    HWND hwnd = CreateShown(dialog);
    dialog.EnableWndDrag(drag);
    for (POINT spot : {POINT{200, 150}, POINT{20, 20}}) {  // nothing there; a declining control
      MoveTo(hwnd, spot.x, spot.y);
      Press(hwnd, spot.x, spot.y);
      PumpModal(dialog);
      Release(hwnd, spot.x, spot.y);
      PumpModal(dialog);
    }
    EXPECT_EQ(dialog.captionPresses, drag ? 2 : 0);
    platform::InputMouseMove(POINT{1900, 1070});
    PumpModal(dialog);
  }
}

TEST_F(RoutingTest, WheelDeltasBecomeScrollSteps) {
  struct WheelCase {
    int delta;
    std::vector<std::string> expected;
  };
  const WheelCase cases[] = {
      {240, {"list:scroll0", "list:scroll0"}},
      {-120, {"list:scroll1"}},
      {60, {}},
      {-360, {"list:scroll1", "list:scroll1", "list:scroll1"}},
  };
  TestDialog dialog;
  dialog.build = [](TestDialog& d, CRect) { d.Add(1, "list", 1, CRect(10, 10, 200, 150))->acceptsScroll = TRUE; };
  HWND hwnd = CreateShown(dialog);
  MoveTo(hwnd, 50, 50);
  PumpModal(dialog);
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.delta);
    Events().clear();
    platform::InputMouseWheel(c.delta, Screen(hwnd, 50, 50));
    PumpModal(dialog);
    EXPECT_EQ(Events(), c.expected);
  }
}

TEST_F(RoutingTest, KeysGoToTheHoverControlBeforeAnyOther) {
  TestDialog dialog;
  RecordingControl* first = nullptr;
  RecordingControl* second = nullptr;
  dialog.build = [&](TestDialog& d, CRect) {
    first = d.Add(1, "first", 1, CRect(10, 10, 60, 40));
    second = d.Add(1, "second", 2, CRect(100, 10, 160, 40));
  };
  HWND hwnd = CreateShown(dialog);
  first->acceptsKey = second->acceptsKey = TRUE;
  MoveTo(hwnd, 120, 20);
  PumpModal(dialog);
  Events().clear();
  platform::InputKey('A', true);
  platform::InputKey('A', false);
  PumpModal(dialog);
  EXPECT_EQ(Events(), (std::vector<std::string>{"second:key65/0"}));
  // Away from every control, the first in the list that takes the key gets it.
  MoveTo(hwnd, 250, 150);
  PumpModal(dialog);
  Events().clear();
  platform::InputKey(VK_SHIFT, true);
  platform::InputKey('B', true);
  PumpModal(dialog);
  platform::InputKey('B', false);
  platform::InputKey(VK_SHIFT, false);
  PumpModal(dialog);
  EXPECT_EQ(Events(), (std::vector<std::string>{"first:key16/16", "first:key66/16"}))
      << "the Shift key itself is offered too, with its own modifier";
}

TEST_F(RoutingTest, TabAndShiftTabWalkTheTabStopsAndWrap) {
  TestDialog dialog;
  std::vector<RecordingControl*> controls;
  dialog.build = [&](TestDialog& d, CRect) {
    for (int i = 0; i < 3; ++i) {
      auto* c = d.Add(1, "c" + std::to_string(i), 10 + i, CRect(10 + 60 * i, 10, 60 + 60 * i, 40));
      c->SetTabStop(TRUE);
      controls.push_back(c);
    }
    auto* skipped = d.Add(1, "notab", 20, CRect(10, 100, 60, 140));
    skipped->SetTabStop(FALSE);
  };
  CreateShown(dialog);
  auto tab = [&](std::initializer_list<UINT> modifiers) {
    for (UINT m : modifiers) platform::InputKey(m, true);
    platform::InputKey(VK_TAB, true);
    PumpModal(dialog);  // the modifiers are read while the Tab is handled
    platform::InputKey(VK_TAB, false);
    for (UINT m : modifiers) platform::InputKey(m, false);
    PumpModal(dialog);
    return dialog.GetPaintManager().GetFocusControl();
  };
  EXPECT_EQ(tab({}), controls[0]);
  EXPECT_EQ(tab({}), controls[1]);
  EXPECT_EQ(tab({}), controls[2]);
  EXPECT_EQ(tab({}), controls[0]) << "Tab wraps to the first";
  EXPECT_EQ(tab({VK_SHIFT}), controls[2]) << "Shift+Tab from the first wraps to the last";
  EXPECT_EQ(tab({VK_CONTROL}), controls[2]) << "Ctrl+Tab does nothing";
  EXPECT_TRUE(controls[2]->IsFocused());
  EXPECT_FALSE(controls[0]->IsFocused());
}

TEST_F(RoutingTest, AControlRemovedByItsOwnPressIsNotUsedAfterwards) {
  TestDialog dialog;
  dialog.build = [&](TestDialog& d, CRect) {
    auto* c = d.Add(1, "doomed", 1, CRect(10, 10, 60, 40));
    c->onPress = [&dialog, c] { dialog.GetPaintManager().RemoveControl(c); };
  };
  HWND hwnd = CreateShown(dialog);
  MoveTo(hwnd, 20, 20);
  Press(hwnd, 20, 20);
  PumpModal(dialog);
  Release(hwnd, 20, 20);
  MoveTo(hwnd, 25, 25);
  PumpModal(dialog);
  EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), nullptr);
  EXPECT_TRUE(dialog.GetPaintManager().GetControls().empty());
  std::vector<std::string> got = Events();
  MovesOnly(got);
  EXPECT_EQ(got, (std::vector<std::string>{"doomed:ldown@20,20"}));
}

// A control that tells its owner (code 2) when it takes a key, a wheel step or the raw message
// kTellMessage, after running `beforeTelling`.
constexpr UINT kTellMessage = WM_APP + 9;

class TellingControl : public Zelvo::MControl {
 public:
  TellingControl(Zelvo::MObject* owner, UINT id, CRect rect) : MControl(owner, id, rect, TRUE, TRUE, TRUE) {}
  void DrawControl(HDC&, CRect) override {}
  BOOL OnControlKeyDown(UINT, UINT, UINT) override { return Tell(); }
  BOOL OnControlScroll(int, UINT, CPoint) override { return Tell(); }
  LRESULT OnWindowMessage(UINT msg, WPARAM, LPARAM) override { return msg == kTellMessage ? Tell() : 0; }
  std::function<void()> beforeTelling;

 private:
  BOOL Tell() {
    if (beforeTelling) beforeTelling();
    SendMessageW(2, 0, 0);
    return TRUE;
  }
};

// A multimedia timer whose tick works on the window's controls, so it takes the tree lock as
// every tick does; it says when a tick has begun.
class TreeTick : public Zelvo::RKTimer {
 public:
  explicit TreeTick(Zelvo::PaintManager& manager) : manager_(manager) {}
  ~TreeTick() override { KillTimer(); }
  void OnMTimer(UINT) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      begun_ = true;
    }
    changed_.notify_all();
    std::lock_guard<std::recursive_mutex> tree(manager_.TreeLock());
  }
  bool WaitUntilBegun(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return begun_; });
  }

 private:
  Zelvo::PaintManager& manager_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool begun_ = false;
};

// A control raises a notification from one of the routing's walks over the control list while a
// tick waits for the tree lock, and the dialog's handler stops that timer (which waits for the
// running tick). The handler must run once the walk has let the lock go; run under the lock it
// waits for ever. The scenario runs on its own thread, and a wait far beyond its length tells.
TEST_F(RoutingTest, ANotificationFromAWalkOfTheListMayStopATimerThatWaitsForTheTree) {
  struct Route {
    const char* name;
    std::function<void(TestDialog&, HWND)> play;
  };
  const std::vector<Route> routes = {
      // Away from every control: the first control in the list that takes the key.
      {"key down", [](TestDialog& d, HWND w) {
         MoveTo(w, 250, 150);
         platform::InputKey('K', true);
         PumpModal(d);
         platform::InputKey('K', false);
       }},
      // Over two controls: the upper one (the hover control) declines, the walk offers the step.
      {"wheel", [](TestDialog& d, HWND w) {
         MoveTo(w, 30, 30);
         platform::InputMouseWheel(-120, Screen(w, 30, 30));
       }},
      {"message offer", [](TestDialog&, HWND w) { ::PostMessageW(w, kTellMessage, 0, 0); }},
  };
  platform::clock::UseManualTime(true);  // the timer ticks only when the scenario says
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    std::atomic<bool> finished{false};
    std::vector<std::string> heard;
    bool tickBegan = false;
    std::thread scenario([&] {
      TestDialog dialog;
      TellingControl* teller = nullptr;
      dialog.build = [&](TestDialog& d, CRect) {
        teller = new TellingControl(static_cast<Zelvo::MObject*>(&d), 7, CRect(10, 10, 110, 60));
        d.GetPaintManager().AdoptControl(1, teller);
        d.Add(1, "over", 8, CRect(20, 20, 60, 50));  // declines keys and wheel steps
      };
      HWND hwnd = CreateShown(dialog);
      TreeTick tick(dialog.GetPaintManager());
      tick.SetTimer(10, CString(), FALSE);
      std::thread clock;
      teller->beforeTelling = [&] {
        clock = std::thread([] { platform::clock::Advance(10); });
        tickBegan = tick.WaitUntilBegun(std::chrono::seconds(20));
      };
      dialog.onMessage = [&](TestDialog&, UINT id, UINT code) {
        heard.push_back(std::to_string(id) + "/" + std::to_string(code));
        tick.KillTimer();  // waits for the running tick
      };
      route.play(dialog, hwnd);
      PumpModal(dialog);
      if (clock.joinable()) clock.join();
      finished = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!finished) {
      // The window's thread and the timer thread wait for each other; nothing can end them.
      std::fprintf(stderr, "FAIL: the %s route deadlocked: the handler ran while the walk held the tree lock\n",
                   route.name);
      std::fflush(stderr);
      std::_Exit(1);
    }
    scenario.join();
    EXPECT_TRUE(tickBegan);
    EXPECT_EQ(heard, (std::vector<std::string>{"7/2"}));
    Events().clear();
  }
}

TEST_F(RoutingTest, CommandsFromChildWindowsAreReflectedToThem) {
  TestDialog dialog;
  HWND hwnd = CreateShown(dialog);
  HWND child = window_test::CreateRecorder(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, hwnd);
  window_test::Log().clear();
  ::SendMessageW(hwnd, WM_COMMAND, 5, reinterpret_cast<LPARAM>(child));
  ASSERT_FALSE(window_test::Log().empty());
  EXPECT_EQ(window_test::Log().back().message, 0x2111u);
  EXPECT_EQ(window_test::Log().back().hwnd, child);
}

}  // namespace
