// Animated controls are added and removed on the window's thread while another thread ticks the
// animation list, as the multimedia timer thread does, and the window paints in between. The
// tree lock must keep every tick off removed controls; the sanitizer builds watch for races and
// use after free, the lock order keeps it from deadlocking.
#include <atomic>
#include <thread>

#include "platform/core/window_api.h"
#include "tests/window/dialog_test_support.h"

using namespace dialog_test;

namespace {

class StressTest : public window_test::WindowTest {
 protected:
  void TearDown() override {
    Events().clear();
    WindowTest::TearDown();
  }
};

TEST_F(StressTest, AddingAndRemovingAnimatedControlsWhileTheyTick) {
  TestDialog dialog;
  dialog.build = [](TestDialog& d, CRect) { d.SetLayered(TRUE); };
  HWND hwnd = CreateShown(dialog);
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  dialog.SetMTimer(1000000);  // registered, but ticked by hand below
  const UINT animation = manager.GetMTimerID();
  ASSERT_NE(animation, 0u);

  std::atomic<bool> stop{false};
  std::atomic<long> tickPasses{0};
  std::atomic<long> controlTicks{0};
  std::thread ticker([&] {
    while (!stop.load()) {
      manager.OnMTimer(animation);
      tickPasses.fetch_add(1);
    }
  });

  constexpr int kRounds = 1500;
  std::vector<RecordingControl*> live;
  // Until the ticker has also ticked live controls often: on a busy machine it may run all its
  // passes before the first control is added, or not be scheduled while the rounds run.
  for (int round = 0; round < kRounds || tickPasses.load() < 300 || controlTicks.load() < 300; ++round) {
    auto* control = dialog.Add(1, "animated", 100 + round % 50, CRect(round % 250, 10, round % 250 + 40, 40));
    // Each tick asks for a repaint from the ticking thread, as an animation does.
    control->onTick = [control, &controlTicks] {
      controlTicks.fetch_add(1);
      control->UpdateControl(FALSE, TRUE);
    };
    manager.AddMTimer(control);
    if (round % 3 == 0) manager.AddMTimer(control);  // registered twice
    live.push_back(control);
    if (live.size() > 8) {
      // Remove one from the middle, sometimes through its own registration first.
      RecordingControl* doomed = live[live.size() / 2];
      live.erase(live.begin() + static_cast<long>(live.size() / 2));
      if (round % 2 == 0) manager.DeleteFSTimer(doomed);
      manager.RemoveControl(doomed);
    }
    if (round % 25 == 0) {
      ::InvalidateRect(hwnd, nullptr, FALSE);
      ::UpdateWindow(hwnd);
    }
    if (round > 100000) break;  // a ticker that never runs fails below instead of hanging here
  }
  stop = true;
  ticker.join();
  EXPECT_GE(tickPasses.load(), 300);
  EXPECT_GT(controlTicks.load(), 0);
  // Only live controls are left in the animation list.
  for (Zelvo::MControl* control : manager.GetAnimationControls()) {
    EXPECT_NE(std::find(live.begin(), live.end(), control), live.end());
  }
  dialog.KillMTimer(animation);
}

}  // namespace
