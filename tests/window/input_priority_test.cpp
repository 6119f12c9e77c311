// Input ranks above paints, timers and hover: input that waits on the display (delivered only
// when the backend is pumped, as from a display connection's socket) is retrieved before any of
// them, by GetMessageW and PeekMessageW alike; and a flood of input cannot keep them from coming.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/descriptor_watch.h"
#include "platform/core/input.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/window_test_support.h"

using namespace window_test;

namespace {

constexpr UINT kPosted = WM_APP + 7;
constexpr UINT kHoverMs = 10;
const RECT kWindowRect{100, 100, 300, 200};

enum class Retrieval { Get, Peek };

bool IsKeyMessage(UINT message) { return message == WM_KEYDOWN || message == WM_KEYUP; }

// One retrieval; false when PeekMessageW found nothing.
bool RetrieveOne(Retrieval how, MSG* msg) {
  if (how == Retrieval::Get) return GetMessageW(msg, nullptr, 0, 0) > 0;
  return PeekMessageW(msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
}

// A key pressed and released on the display, reaching the focus window when the backend is pumped.
void QueueKeyOnDisplay() {
  platform::offscreen::QueueDisplayInput([] {
    platform::InputKey('A', true, L'a');
    platform::InputKey('A', false);
  });
}

class InputPriorityTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::offscreen::UseManualTime(true);
    hwnd_ = CreateRecorder(WS_POPUP | WS_VISIBLE, kWindowRect);
    ASSERT_NE(hwnd_, nullptr);
    SetFocus(hwnd_);
    Pump();  // the first paint and the activation messages
  }
  void TearDown() override {
    KillTimer(hwnd_, 1);
    platform::offscreen::UseManualTime(false);
    WindowTest::TearDown();
  }

  // Retrieves (and dispatches) messages until `last` came or `most` were taken; their numbers
  // in the order retrieved.
  std::vector<UINT> RetrieveUntil(Retrieval how, UINT last, int most) {
    std::vector<UINT> order;
    MSG msg;
    for (int i = 0; i < most && RetrieveOne(how, &msg); ++i) {
      order.push_back(msg.message);
      DispatchMessageW(&msg);
      if (msg.message == last) break;
    }
    return order;
  }

  HWND hwnd_ = nullptr;
};

std::string Names(const std::vector<UINT>& order) {
  std::string out;
  for (UINT m : order) out += MessageName(m) + " ";
  return out;
}

struct PriorityCase {
  const char* what;
  std::function<void(HWND)> makeDue;  // makes a paint, a timer, a hover or a posted message due
  UINT due;                           // that message
  bool dueComesFirst;                 // only a posted message ranks above input
};

TEST_F(InputPriorityTest, InputWaitingOnTheDisplayComesBeforePaintTimerAndHover) {
  const std::vector<PriorityCase> cases = {
      {"a due timer",
       [](HWND hwnd) {
         SetTimer(hwnd, 1, 10, nullptr);
         platform::offscreen::AdvanceTime(10);
       },
       WM_TIMER, false},
      {"an invalid window", [](HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }, WM_PAINT, false},
      {"a due hover",
       [](HWND hwnd) {
         platform::InputMouseMove(POINT{150, 150});
         Pump();
         TRACKMOUSEEVENT track{sizeof track, TME_HOVER, hwnd, kHoverMs};
         TrackMouseEvent(&track);
         platform::offscreen::AdvanceTime(kHoverMs);
       },
       WM_MOUSEHOVER, false},
      {"a posted message", [](HWND hwnd) { PostMessageW(hwnd, kPosted, 0, 0); }, kPosted, true},
  };
  for (Retrieval how : {Retrieval::Get, Retrieval::Peek}) {
    for (const PriorityCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (how == Retrieval::Get ? ", GetMessageW" : ", PeekMessageW"));
      c.makeDue(hwnd_);
      QueueKeyOnDisplay();
      std::vector<UINT> order = RetrieveUntil(how, c.dueComesFirst ? WM_KEYUP : c.due, 8);
      ASSERT_FALSE(order.empty());
      const auto key = std::find(order.begin(), order.end(), static_cast<UINT>(WM_KEYDOWN));
      const auto due = std::find(order.begin(), order.end(), c.due);
      ASSERT_NE(key, order.end()) << Names(order);
      ASSERT_NE(due, order.end()) << Names(order);
      if (c.dueComesFirst) {
        EXPECT_LT(due, key) << Names(order);
      } else {
        EXPECT_LT(key, due) << Names(order);
        EXPECT_TRUE(IsKeyMessage(order.front())) << Names(order);
      }
      KillTimer(hwnd_, 1);
      Pump();
    }
  }
}

// The loop's other sources (the session bus, udev, signals, sockets) rank with the display: a
// watched descriptor that became ready is served before a due timer or paint is handed out.
TEST_F(InputPriorityTest, AReadyWatchedDescriptorIsServedBeforePaintAndTimer) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<std::string> order;
  const unsigned watch = platform::WatchDescriptor(fds[0], POLLIN, [&](int fd, short) {
    char byte;
    if (read(fd, &byte, 1) == 1) order.push_back("watch");
  });
  for (Retrieval how : {Retrieval::Get, Retrieval::Peek}) {
    SCOPED_TRACE(how == Retrieval::Get ? "GetMessageW" : "PeekMessageW");
    order.clear();
    SetTimer(hwnd_, 1, 10, nullptr);
    platform::offscreen::AdvanceTime(10);
    InvalidateRect(hwnd_, nullptr, FALSE);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    for (UINT m : RetrieveUntil(how, WM_TIMER, 8)) order.push_back(MessageName(m));
    EXPECT_EQ(order, (std::vector<std::string>{"watch", "WM_PAINT", "WM_TIMER"}));
    KillTimer(hwnd_, 1);
  }
  platform::UnwatchDescriptor(watch);
  close(fds[0]);
  close(fds[1]);
}

struct Flood {
  bool on = true;
  int batches = 0;
};

// While the flood is on, each pump finds three more keys waiting: a display that never runs dry.
void FloodTheDisplay(Flood* flood) {
  platform::offscreen::QueueDisplayInput([flood] {
    if (!flood->on) return;
    ++flood->batches;
    for (int i = 0; i < 3; ++i) platform::InputKey('B', true, L'b');
    FloodTheDisplay(flood);
  });
}

TEST_F(InputPriorityTest, AFloodOfInputStillLetsPaintsAndTimersThrough) {
  for (Retrieval how : {Retrieval::Get, Retrieval::Peek}) {
    SCOPED_TRACE(how == Retrieval::Get ? "GetMessageW" : "PeekMessageW");
    Flood flood;
    FloodTheDisplay(&flood);
    InvalidateRect(hwnd_, nullptr, FALSE);
    std::vector<UINT> order = RetrieveUntil(how, WM_PAINT, 100);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), static_cast<UINT>(WM_PAINT)) << Names(order);
    SetTimer(hwnd_, 1, 10, nullptr);
    platform::offscreen::AdvanceTime(10);
    order = RetrieveUntil(how, WM_TIMER, 100);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), static_cast<UINT>(WM_TIMER)) << Names(order);
    EXPECT_GT(flood.batches, 1) << "the flood was delivered: " << Names(order);
    KillTimer(hwnd_, 1);
    flood.on = false;
    Pump();
  }
}

}  // namespace
