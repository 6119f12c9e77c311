// The platform clock in manual time: window timers, hover, double clicks, message times, waits
// and the multimedia timers follow Advance, never the wall clock.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/multimedia_timer.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/window_test_support.h"

using namespace window_test;
using platform::InputMouseButton;
using platform::InputMouseMove;
using platform::MouseButton;

namespace {

// WindowTest::TearDown gives real time back.
class ManualClockTest : public WindowTest {
 protected:
  // Manual time is switched on only after the base set-up has run, so the clock is frozen from
  // here until the test advances it.
  void SetUp() override {
    WindowTest::SetUp();
    platform::offscreen::UseManualTime(true);
  }
};

// Dispatches what is queued; the WM_TIMER messages seen are kept as (timer id, time since start).
void PumpTimers(DWORD start, std::map<UINT_PTR, std::vector<DWORD>>* fired) {
  // Drains the whole queue, so a message that becomes due during one pump step is counted at that
  // step. The msg.time - start subtraction is unsigned, so it stays right even if the tick count
  // wraps.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A window timer's wParam is the id given to SetTimer, so the map key is that id.
    if (msg.message == WM_TIMER) (*fired)[msg.wParam].push_back(msg.time - start);
    DispatchMessageW(&msg);
  }
}

TEST_F(ManualClockTest, WindowTimersKeepTheirRhythmWhenPumpedInSteps) {
  // The clock moves in steps of 7 ms and the queue is pumped after each: a timer's message comes
  // at the first step at or after each multiple of its period, not a period after the last
  // message.
  struct Case {
    UINT period;
    std::vector<DWORD> times;  // within the 210 ms advanced below
  };
  // The expected times come from the rule above. For period 25, the multiples 25, 50, 75 and 100
  // first meet a step at 28, 56, 77 and 105. The 250 ms timer is never due within 210 ms.
  const std::vector<Case> cases = {
      {10, {14, 21, 35, 42, 56, 63, 70, 84, 91, 105, 112, 126, 133, 140, 154, 161, 175, 182, 196, 203, 210}},
      {25, {28, 56, 77, 105, 126, 154, 175, 203}},
      {70, {70, 140, 210}},
      {250, {}},
  };
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 10, 10});
  const DWORD start = GetTickCount();
  // Ids start at 1, so fired[i + 1] below looks up case i.
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(SetTimer(hwnd, i + 1, cases[i].period, nullptr), i + 1);
  std::map<UINT_PTR, std::vector<DWORD>> fired;
  PumpTimers(start, &fired);
  EXPECT_TRUE(fired.empty()) << "nothing is due before the clock moves";
  // 30 steps of 7 ms give the 210 ms checked below.
  for (int step = 0; step < 30; ++step) {
    platform::offscreen::AdvanceTime(7);
    PumpTimers(start, &fired);
  }
  EXPECT_EQ(GetTickCount() - start, 210u);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(fired[i + 1], cases[i].times) << "period " << cases[i].period;
  }
}

TEST_F(ManualClockTest, ATimerLeftUnpumpedForManyPeriodsFiresOnceThenKeepsItsRhythm) {
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 10, 10});
  const DWORD start = GetTickCount();
  SetTimer(hwnd, 1, 16, nullptr);
  std::map<UINT_PTR, std::vector<DWORD>> fired;
  // The 16 ms timer stays unpumped for about 62 periods, yet only one WM_TIMER is expected,
  // stamped 1000.
  platform::offscreen::AdvanceTime(1000);
  PumpTimers(start, &fired);
  EXPECT_EQ(fired[1], (std::vector<DWORD>{1000}));
  // After the late message at 1000, the next one is due at 1016, not at the multiple 1008. So 15
  // ms must not be enough, and one more ms must be.
  platform::offscreen::AdvanceTime(15);
  PumpTimers(start, &fired);
  EXPECT_EQ(fired[1].size(), 1u) << "the next one is a whole period after the late one";
  platform::offscreen::AdvanceTime(1);
  PumpTimers(start, &fired);
  EXPECT_EQ(fired[1], (std::vector<DWORD>{1000, 1016}));
  EXPECT_TRUE(KillTimer(hwnd, 1));
  platform::offscreen::AdvanceTime(100);
  PumpTimers(start, &fired);
  EXPECT_EQ(fired[1].size(), 2u) << "a killed timer is silent";
}

TEST_F(ManualClockTest, TickCountMessageTimeAndMultimediaTimeFollowTheClock) {
  const DWORD tick = GetTickCount();
  const DWORD media = timeGetTime();
  platform::offscreen::AdvanceTime(1234);
  EXPECT_EQ(GetTickCount() - tick, 1234u);
  EXPECT_EQ(timeGetTime() - media, 1234u);
  // The message is posted at +1234 and fetched after the clock reaches +1240. GetMessageTime must
  // report the posting time.
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
  platform::offscreen::AdvanceTime(6);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
  EXPECT_EQ(GetMessageTime() - tick, 1234u) << "the time it was posted at";
  platform::offscreen::UseManualTime(false);
  // Switching manual time off continues the tick count from +1240 rather than jumping back, so the
  // difference can only grow.
  EXPECT_GE(GetTickCount() - tick, 1240u) << "real time goes on from where manual time stood";
}

TEST_F(ManualClockTest, HoverArrivesExactlyAfterTheHoverTimeOfAStillPointer) {
  struct Case {
    DWORD hoverTime;  // asked for (HOVER_DEFAULT: 400)
    DWORD movedAt;  // the pointer moves 5 pixels this long after tracking began (0: never)
    DWORD dueAt;  // when WM_MOUSEHOVER is due after tracking began
  };
  // The cases are: the default hover time with a still pointer, a short hover time with a still
  // pointer, and a move at 60 ms. The move restarts the 100 ms count, so hover is due at 160.
  for (const Case& c : {Case{HOVER_DEFAULT, 0, 400}, Case{100, 0, 100}, Case{100, 60, 160}}) {
    HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    // The window sits at the origin, so the pointer positions used here also serve as the client
    // coordinates checked in lParam below.
    Pump();
    InputMouseMove(POINT{30, 40});
    Pump();
    TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER, hwnd, c.hoverTime};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Log().clear();
    DWORD elapsed = 0;
    if (c.movedAt) {
      platform::offscreen::AdvanceTime(c.movedAt);
      elapsed = c.movedAt;
      InputMouseMove(POINT{35, 40});
      Pump();
    }
    // This stops 1 ms short of the due time. For the moved case that is 160 - 1 - 60 = 99 ms after
    // the move, so the total elapsed time is 159.
    platform::offscreen::AdvanceTime(c.dueAt - 1 - elapsed);
    Pump();
    bool early = false;
    for (const Recorded& r : Log()) early |= r.message == WM_MOUSEHOVER;
    EXPECT_FALSE(early) << "hover time " << c.hoverTime;
    Log().clear();
    platform::offscreen::AdvanceTime(1);
    Pump();
    const POINT at = c.movedAt ? POINT{35, 40} : POINT{30, 40};
    EXPECT_TRUE(MatchesSequence(Log(), {{WM_MOUSEHOVER, std::nullopt, hwnd}})) << "hover time " << c.hoverTime;
    if (!Log().empty()) {
      // WM_MOUSEHOVER carries the pointer position, so after the move it must report the new
      // point.
      EXPECT_EQ(Log().back().lParam, MAKELPARAM(at.x, at.y));
    }
    DestroyWindow(hwnd);
    Pump();
  }
}

TEST_F(ManualClockTest, DoubleClicksNeedTheSecondPressWithinTheDoubleClickTime) {
  const UINT limit = GetDoubleClickTime();
  struct Case {
    UINT gap;
    UINT second;
  };
  // The limit itself still counts as a double click. One ms more makes the second press a plain
  // button-down.
  for (const Case& c : {Case{0, WM_LBUTTONDBLCLK}, Case{limit, WM_LBUTTONDBLCLK}, Case{limit + 1, WM_LBUTTONDOWN}}) {
    HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    Pump();
    InputMouseMove(POINT{20, 20});
    Pump();
    Log().clear();
    InputMouseButton(MouseButton::Left, true, POINT{20, 20});
    InputMouseButton(MouseButton::Left, false, POINT{20, 20});
    platform::offscreen::AdvanceTime(c.gap);
    InputMouseButton(MouseButton::Left, true, POINT{20, 20});
    InputMouseButton(MouseButton::Left, false, POINT{20, 20});
    Pump();
    std::vector<UINT> presses;
    for (const Recorded& r : Log()) {
      // Only this case's window is counted, so messages for other windows in the log do not enter
      // the comparison.
      if (r.hwnd != hwnd) continue;
      if (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONDBLCLK) presses.push_back(r.message);
    }
    EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, c.second})) << "gap " << c.gap;
    DestroyWindow(hwnd);
    // Without this gap, the next case's first press could pair with this case's last press and
    // arrive as a double click.
    platform::offscreen::AdvanceTime(limit + 1);  // the next case starts a fresh click
    Pump();
  }
}

TEST_F(ManualClockTest, AThreadWaitingInGetMessageIsWokenForItsDueTimer) {
  std::mutex lock;
  std::condition_variable changed;
  bool timerSet = false;
  UINT timerMessages = 0;
  std::thread waiter([&] {
    // A timer with no window is posted to this thread's own queue. The thread then blocks in
    // GetMessageW with nothing else to wake it.
    SetTimer(nullptr, 0, 50, nullptr);
    {
      std::lock_guard<std::mutex> guard(lock);
      timerSet = true;
    }
    changed.notify_all();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
      if (msg.message == WM_TIMER) {
        ++timerMessages;
        break;
      }
    }
  });
  {
    std::unique_lock<std::mutex> lk(lock);
    // The clock may only move after the timer exists. Otherwise the 50 ms advance could come
    // first, and the timer would be due 50 ms after a clock that never moves again.
    changed.wait(lk, [&] { return timerSet; });
  }
  platform::offscreen::AdvanceTime(50);
  waiter.join();  // would never end if the waiting thread slept on
  EXPECT_EQ(timerMessages, 1u);
}

TEST_F(ManualClockTest, ASendTimeOutEndsOnlyWhenTheClockPassesIt) {
  // A receiver that never answers: it is a thread that does not pump.
  std::mutex lock;
  std::condition_variable changed;
  HWND silent = nullptr;
  bool release = false;
  std::thread receiver([&] {
    // The window belongs to this thread. The thread then blocks on the condition variable and
    // never pumps, so a message sent from another thread cannot be answered.
    HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 10, 10});
    std::unique_lock<std::mutex> lk(lock);
    silent = hwnd;
    changed.notify_all();
    changed.wait(lk, [&] { return release; });
    lk.unlock();
    // The window is destroyed on the thread that created it, after the sender has finished.
    DestroyWindow(hwnd);
  });
  {
    std::unique_lock<std::mutex> lk(lock);
    changed.wait(lk, [&] { return silent != nullptr; });
  }
  std::atomic<int> outcome{-1};
  std::atomic<DWORD> waited{0};
  std::thread sender([&] {
    const DWORD before = timeGetTime();
    DWORD_PTR result = 0;
    // With flags 0 and a 300 ms time-out, the call can return only once the manual clock has
    // passed 300 ms from the point where the call began.
    const LRESULT r = SendMessageTimeoutW(silent, WM_APP, 0, 0, 0, 300, &result);
    waited = timeGetTime() - before;
    outcome = static_cast<int>(r);
  });
  // The sender may start at any point of these steps; its time-out counts from its start.
  while (outcome == -1) platform::offscreen::AdvanceTime(10);
  sender.join();
  // SendMessageTimeoutW returns 0 when it fails or times out.
  EXPECT_EQ(outcome, 0) << "timed out";
  EXPECT_GE(waited, 300u) << "not before the time-out passed on the clock";
  {
    std::lock_guard<std::mutex> guard(lock);
    release = true;
  }
  changed.notify_all();
  receiver.join();
}

// ---- Multimedia timers ----------------------------------------------------------------------

struct Tick {
  UINT id;
  DWORD at;  // timeGetTime() inside the callback
};
// The tick log is shared by the timer callbacks and the test body, so every access goes through
// this lock.
std::mutex g_tickLock;
std::vector<Tick> g_ticks;
// This is the id that KillAnother removes when it fires. It is set before the killer timer is
// created.
UINT g_killOnFire = 0;

void RecordTick(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  std::lock_guard<std::mutex> guard(g_tickLock);
  g_ticks.push_back(Tick{id, timeGetTime()});
}

void KillAnother(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  RecordTick(id, 0, 0, 0, 0);
  // The call sits outside RecordTick's lock, so the kill does not happen while the tick log is
  // held.
  timeKillEvent(g_killOnFire);
}

std::vector<Tick> TakeTicks() {
  std::lock_guard<std::mutex> guard(g_tickLock);
  // Returns everything recorded so far and leaves the log empty. Each test calls it first to drop
  // ticks left over from earlier tests.
  return std::exchange(g_ticks, {});
}

size_t CountOf(const std::vector<Tick>& ticks, UINT id) {
  size_t n = 0;
  // The comparison adds 1 for each match.
  for (const Tick& t : ticks) n += t.id == id;
  return n;
}

TEST_F(ManualClockTest, APeriodicMultimediaTimerRunsOncePerPeriodPassedBeforeAdvanceReturns) {
  TakeTicks();
  const UINT id = timeSetEvent(16, 1, &RecordTick, 0, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  platform::offscreen::AdvanceTime(1000);
  // With a 16 ms period, 1000 ms holds 62 whole periods, the last due at 992. All 62 must have run
  // when AdvanceTime returns.
  EXPECT_EQ(CountOf(TakeTicks(), id), 62u);  // due at 16, 32, ... 992
  platform::offscreen::AdvanceTime(7);
  EXPECT_TRUE(TakeTicks().empty()) << "the next is due at 1008";
  platform::offscreen::AdvanceTime(1);
  EXPECT_EQ(CountOf(TakeTicks(), id), 1u);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  platform::offscreen::AdvanceTime(100);
  EXPECT_TRUE(TakeTicks().empty()) << "no tick after the kill";
}

TEST_F(ManualClockTest, MultimediaCallbacksRunInTimeOrderAndSeeTheirDueTime) {
  TakeTicks();
  const DWORD start = timeGetTime();
  const UINT fast = timeSetEvent(20, 1, &RecordTick, 0, TIME_PERIODIC);
  const UINT slow = timeSetEvent(30, 1, &RecordTick, 0, TIME_PERIODIC);
  const UINT once = timeSetEvent(45, 1, &RecordTick, 0, TIME_ONESHOT);
  platform::offscreen::AdvanceTime(100);
  const std::vector<Tick> ticks = TakeTicks();
  std::vector<std::pair<UINT, DWORD>> got;
  // Each tick's time is taken from timeGetTime inside the callback. It must equal the due time,
  // not the end of the 100 ms advance.
  for (const Tick& t : ticks) got.emplace_back(t.id, t.at - start);
  // Equal due times (60) come in either order; everything else in time order.
  std::vector<std::pair<UINT, DWORD>> want = {{fast, 20}, {slow, 30}, {fast, 40}, {once, 45}, {fast, 60},
                                              {slow, 60}, {fast, 80}, {slow, 90}, {fast, 100}};
  // The size check guards the index. When the two ticks due at 60 arrive slow-first, the
  // expectation is reordered to match.
  if (got.size() == want.size() && got[4].first == slow) std::swap(want[4], want[5]);
  EXPECT_EQ(got, want);
  platform::offscreen::AdvanceTime(1000);
  EXPECT_EQ(CountOf(TakeTicks(), once), 0u) << "a one-shot timer fires once";
  timeKillEvent(fast);
  timeKillEvent(slow);
  // After a one-shot timer has fired, its id is no longer valid, so killing it fails with
  // MMSYSERR_INVALPARAM.
  EXPECT_EQ(timeKillEvent(once), MMSYSERR_INVALPARAM) << "a one-shot timer is gone after it fired";
}

TEST_F(ManualClockTest, ATimerKilledByAnotherCallbackDuringAnAdvanceStopsThere) {
  TakeTicks();
  const UINT victim = timeSetEvent(20, 1, &RecordTick, 0, TIME_PERIODIC);
  g_killOnFire = victim;
  const UINT killer = timeSetEvent(50, 1, &KillAnother, 0, TIME_ONESHOT);
  platform::offscreen::AdvanceTime(200);
  const std::vector<Tick> ticks = TakeTicks();
  // The killer fires once at 50 and kills the victim there. So the victim's ticks due at 60 and
  // later within the same 200 ms advance must not run.
  EXPECT_EQ(CountOf(ticks, victim), 2u);  // 20 and 40, then killed at 50
  EXPECT_EQ(CountOf(ticks, killer), 1u);
}

}  // namespace
