// Timers of the paint manager: control timer ids and their reuse, the animation timer ticking the
// animation list on the multimedia timer thread, and RKTimer's bookkeeping. Time is advanced with
// the platform's manual clock.
#include "platform/core/clock.h"
#include "platform/core/window_api.h"
#include "tests/window/dialog_test_support.h"

using namespace dialog_test;

namespace {

// Switches the platform to manual time after the base setup, so window and multimedia timers fire
// only when a test moves the clock.
class TimerTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::clock::UseManualTime(true);
  }
  void TearDown() override {
    Events().clear();
    WindowTest::TearDown();
  }
  // Moves the manual clock first and only then pumps the dialog's messages, so window timers that
  // have come due are delivered to their controls before the test looks at tick counts.
  void Advance(TestDialog& dialog, unsigned ms) {
    platform::clock::Advance(ms);
    PumpModal(dialog);
  }
};

TEST_F(TimerTest, ControlTimerIdsRunFrom17AndWrapAfter239) {
  TestDialog dialog;
  RecordingControl* control = nullptr;
  dialog.build = [&](TestDialog& d, CRect) { control = d.Add(1, "c", 1, CRect(0, 0, 10, 10)); };
  CreateShown(dialog);
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  struct Expected {
    UINT key, id;
  };
  // Key k is expected to get id k + 16, so key 223 gets 16 + 223 = 239; key 224 would be 240 and
  // is expected to wrap to 0, and key 225 to 1.
  for (UINT key = 1; key <= 225; ++key) ASSERT_TRUE(manager.SetTimer(control, key, 1000)) << key;
  for (Expected e : {Expected{1, 17}, Expected{2, 18}, Expected{223, 239}, Expected{224, 0}, Expected{225, 1}}) {
    EXPECT_EQ(manager.GetControlTimerID(control, e.key), e.id) << "key " << e.key;
  }
}

TEST_F(TimerTest, ARunningControlTimerKeepsItsPeriodAndARestartReusesItsId) {
  TestDialog dialog;
  RecordingControl* control = nullptr;
  dialog.build = [&](TestDialog& d, CRect) { control = d.Add(1, "c", 1, CRect(0, 0, 10, 10)); };
  CreateShown(dialog);
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  ASSERT_TRUE(manager.SetTimer(control, 7, 100));
  // A second SetTimer on a running key returns false and keeps the old period, so after 50 ms
  // nothing has ticked and at 100 ms there is exactly one tick.
  EXPECT_FALSE(manager.SetTimer(control, 7, 10)) << "already running";
  Advance(dialog, 50);
  EXPECT_EQ(control->ticks, 0) << "the old 100 ms period still holds";
  Advance(dialog, 50);
  EXPECT_EQ(control->ticks, 1);
  const UINT id = manager.GetControlTimerID(control, 7);
  EXPECT_TRUE(manager.KillTimer(control, 7));
  EXPECT_FALSE(manager.KillTimer(control, 7)) << "already stopped";
  Advance(dialog, 300);
  EXPECT_EQ(control->ticks, 1) << "stopped";
  // Restarting key 7 at 30 ms is expected to reuse the earlier id; three 30 ms steps then add
  // three ticks to the one from before, for 4.
  ASSERT_TRUE(manager.SetTimer(control, 7, 30));
  EXPECT_EQ(manager.GetControlTimerID(control, 7), id) << "the same window timer id";
  for (int step = 0; step < 3; ++step) Advance(dialog, 30);
  EXPECT_EQ(control->ticks, 4) << "three ticks at the new period";
}

TEST_F(TimerTest, RemovingOneControlsTimersLeavesTheOthers) {
  TestDialog dialog;
  RecordingControl *a = nullptr, *b = nullptr;
  dialog.build = [&](TestDialog& d, CRect) {
    a = d.Add(1, "a", 1, CRect(0, 0, 10, 10));
    b = d.Add(1, "b", 2, CRect(20, 0, 30, 10));
  };
  CreateShown(dialog);
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  manager.SetTimer(a, 1, 20);
  manager.SetTimer(b, 1, 20);
  manager.SetTimer(a, 2, 20);
  manager.SetTimer(b, 2, 20);
  // KillTimer with no key stops every timer of `a`; ids run in the order of the SetTimer calls (a1
  // 17, b1 18, a2 19, b2 20), so b keeps 18 and 20.
  manager.KillTimer(a);
  EXPECT_EQ(manager.GetControlTimerID(a, 1), 0u);
  EXPECT_EQ(manager.GetControlTimerID(a, 2), 0u);
  EXPECT_EQ(manager.GetControlTimerID(b, 1), 18u);
  EXPECT_EQ(manager.GetControlTimerID(b, 2), 20u);
  // Both of b's 20 ms timers fire once in 20 ms, giving 2 ticks; a gets none.
  Advance(dialog, 20);
  EXPECT_EQ(a->ticks, 0);
  EXPECT_EQ(b->ticks, 2);
  // A removed control's timers go with it.
  manager.RemoveControl(b);
  Advance(dialog, 40);
  EXPECT_EQ(manager.GetControlTimerID(b, 1), 0u);
}

TEST_F(TimerTest, OnlyTheNewestAnimationTimerTicksAndEveryRegistrationCounts) {
  TestDialog dialog;
  RecordingControl *once = nullptr, *twice = nullptr;
  dialog.build = [&](TestDialog& d, CRect) {
    once = d.Add(1, "once", 1, CRect(0, 0, 10, 10));
    twice = d.Add(1, "twice", 2, CRect(20, 0, 30, 10));
  };
  CreateShown(dialog);
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  manager.AddMTimer(once);
  manager.AddMTimer(twice);
  manager.AddMTimer(twice);
  // Two SetMTimer calls both report running, but only the newest one ticks the list: 100 ms at 25
  // ms gives `once` 4 ticks, and `twice`, registered twice, gets 8.
  dialog.SetMTimer(10);
  const UINT first = manager.GetMTimerID();
  dialog.SetMTimer(25);
  const UINT second = manager.GetMTimerID();
  EXPECT_TRUE(manager.GetTimerIsRun(first));
  EXPECT_TRUE(manager.GetTimerIsRun(second));
  Advance(dialog, 100);
  EXPECT_EQ(once->ticks, 4) << "the 25 ms timer, not the 10 ms one";
  EXPECT_EQ(twice->ticks, 8) << "registered twice, ticked twice";
  // DeleteFSTimer drops one of twice's two registrations, so the next 25 ms tick adds only 1.
  EXPECT_TRUE(manager.DeleteFSTimer(twice));
  Advance(dialog, 25);
  EXPECT_EQ(twice->ticks, 9) << "one registration left";
  manager.KillMTimer();
  EXPECT_FALSE(manager.GetTimerIsRun(first));
  EXPECT_FALSE(manager.GetTimerIsRun(second));
  Advance(dialog, 100);
  // The 5th tick comes from the 25 ms advance before KillMTimer; the 100 ms after it adds none.
  EXPECT_EQ(once->ticks, 5);
}

TEST_F(TimerTest, NamedMultimediaTimersAreFoundByExactName) {
  struct Ticker : Zelvo::RKTimer {
    void OnMTimer(UINT) override { ++ticks; }
    void OnMTimer(UINT, CString name) override { named.push_back(name); }
    int ticks = 0;
    std::vector<CString> named;
  } ticker;
  // SetTimer is expected to return a nonzero id, by which the static GetFSTimer finds this ticker;
  // the last argument makes it an application timer.
  const int id = ticker.SetTimer(10, CString(L"Blink"), TRUE);
  ASSERT_NE(id, 0);
  EXPECT_EQ(Zelvo::RKTimer::GetFSTimer(static_cast<UINT>(id)), &ticker);
  EXPECT_TRUE(ticker.IsAppTimer(static_cast<UINT>(id)));
  EXPECT_EQ(ticker.GetTimerName(static_cast<UINT>(id)), CString(L"Blink"));
  // Moving the manual clock alone, without a message pump, gives 2 ticks of the 10 ms timer in 20
  // ms, and each tick also calls the named overload.
  platform::clock::Advance(20);
  EXPECT_EQ(ticker.ticks, 2);
  ASSERT_EQ(ticker.named.size(), 2u) << "application timers also get their name";
  // A name that differs only in letter case is not found: KillTimer returns 1 and the timer keeps
  // running; the exact name returns 0 and clears the id lookup.
  EXPECT_EQ(ticker.KillTimer(CString(L"blink")), 1) << "letter case matters";
  EXPECT_TRUE(ticker.GetTimerIsRun(CString(L"Blink")));
  EXPECT_EQ(ticker.KillTimer(CString(L"Blink")), 0);
  EXPECT_EQ(Zelvo::RKTimer::GetFSTimer(static_cast<UINT>(id)), nullptr);
  platform::clock::Advance(50);
  EXPECT_EQ(ticker.ticks, 2);
}

}  // namespace
