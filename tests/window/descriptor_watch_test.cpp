// Descriptors watched from the thread's message loop: wake-up from another thread, callbacks on
// the waiting thread, removal from inside a callback, several watches, peek-only loops.
#include "platform/core/descriptor_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "tests/window/window_test_support.h"

using namespace window_test;

namespace {

class DescriptorWatchTest : public WindowTest {
 protected:
  void TearDown() override {
    for (unsigned id : ids_) platform::UnwatchDescriptor(id);
    for (int fd : fds_) close(fd);
    if (safety_) KillTimer(nullptr, safety_);
    WindowTest::TearDown();
  }
  // A pipe closed after the test: {read end, write end}.
  std::pair<int, int> MakePipe() {
    int p[2];
    // Non-blocking: a callback reading an empty pipe fails the test instead of hanging it.
    EXPECT_EQ(pipe2(p, O_NONBLOCK), 0) << "pipe";
    fds_.push_back(p[0]);
    fds_.push_back(p[1]);
    return {p[0], p[1]};
  }
  unsigned Watch(int fd, short events, platform::DescriptorCallback cb) {
    unsigned id = platform::WatchDescriptor(fd, events, std::move(cb));
    EXPECT_NE(id, 0u) << "watch refused";
    ids_.push_back(id);
    return id;
  }
  // Takes the next message with GetMessageW; a thread timer is the safety net against a wake-up
  // that never comes (it fails the test instead of hanging it).
  MSG Next() {
    if (!safety_) safety_ = SetTimer(nullptr, 0, 30000, nullptr);
    MSG msg{};
    EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_NE(msg.message, static_cast<UINT>(WM_TIMER)) << "no wake-up within the safety time-out";
    return msg;
  }
  std::vector<unsigned> ids_;
  std::vector<int> fds_;
  UINT_PTR safety_ = 0;
};

constexpr UINT kSeen = WM_APP + 40;

TEST_F(DescriptorWatchTest, WriteFromAnotherThreadRunsTheCallbackOnTheWaitingThread) {
  auto [readEnd, writeEnd] = MakePipe();
  const DWORD self = GetCurrentThreadId();
  DWORD calledOn = 0;
  char got = 0;
  short seenEvents = 0;
  Watch(readEnd, POLLIN, [&](int fd, short revents) {
    calledOn = GetCurrentThreadId();
    seenEvents = revents;
    ASSERT_EQ(read(fd, &got, 1), 1) << "read from the watched pipe";
    PostThreadMessageW(self, kSeen, static_cast<WPARAM>(fd), 0);
  });
  std::thread writer([w = writeEnd] { ASSERT_EQ(write(w, "x", 1), 1) << "write to the pipe"; });
  MSG msg = Next();
  writer.join();
  EXPECT_EQ(msg.message, kSeen);
  EXPECT_EQ(static_cast<int>(msg.wParam), readEnd);
  EXPECT_EQ(calledOn, self);
  EXPECT_EQ(got, 'x');
  EXPECT_TRUE(seenEvents & POLLIN);
}

TEST_F(DescriptorWatchTest, UnwatchInsideTheCallbackStopsFurtherCalls) {
  auto [first, firstWrite] = MakePipe();
  auto [second, secondWrite] = MakePipe();
  const DWORD self = GetCurrentThreadId();
  int firstCalls = 0;
  unsigned firstId = 0;
  // Never reads: a watch that stayed would fire on every later wait.
  firstId = Watch(first, POLLIN, [&](int, short) {
    ++firstCalls;
    EXPECT_TRUE(platform::UnwatchDescriptor(firstId)) << "unwatch of the running watch";
    PostThreadMessageW(self, kSeen, 1, 0);
  });
  int secondCalls = 0;
  Watch(second, POLLIN, [&](int fd, short) {
    char c;
    ASSERT_EQ(read(fd, &c, 1), 1);
    ++secondCalls;
    PostThreadMessageW(self, kSeen, 2, 0);
  });
  ASSERT_EQ(write(firstWrite, "a", 1), 1);
  EXPECT_EQ(Next().wParam, 1u);
  // Three more waits while the first pipe stays readable.
  for (int i = 0; i < 3; ++i) {
    std::thread writer([w = secondWrite] { ASSERT_EQ(write(w, "b", 1), 1); });
    MSG msg = Next();
    writer.join();
    EXPECT_EQ(msg.wParam, 2u);
  }
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 3);
  EXPECT_FALSE(platform::UnwatchDescriptor(firstId)) << "a second unwatch finds nothing";
}

TEST_F(DescriptorWatchTest, SeveralWatchesFireOnlyForReadyDescriptors) {
  struct Case {
    int read;
    int write;
    bool written;
    int calls = 0;
  };
  std::vector<Case> cases;
  for (bool written : {true, false, true, false}) {
    auto [r, w] = MakePipe();
    cases.push_back(Case{r, w, written});
  }
  const DWORD self = GetCurrentThreadId();
  for (Case& c : cases) {
    Watch(c.read, POLLIN, [&c, self](int fd, short) {
      char b;
      ASSERT_EQ(read(fd, &b, 1), 1);
      ++c.calls;
      PostThreadMessageW(self, kSeen, 0, 0);
    });
  }
  // A second watch on one descriptor: it fires while there is something to read, and is not
  // called when the first watch's callback has already consumed it (its read would block).
  int peeks = 0, lateReads = 0;
  auto [shared, sharedWrite] = MakePipe();
  Watch(shared, POLLIN, [&](int, short) { ++peeks; });
  Watch(shared, POLLIN, [&, self](int fd, short) {
    char b;
    ASSERT_EQ(read(fd, &b, 1), 1);
    ++lateReads;
    PostThreadMessageW(self, kSeen, 0, 0);
  });
  Watch(cases[0].read, POLLIN, [&](int fd, short) {
    char b;
    ASSERT_EQ(read(fd, &b, 1), 1) << "called after the data was consumed";
  });
  std::thread writer([&] {
    for (const Case& c : cases) {
      if (c.written) {
        ASSERT_EQ(write(c.write, "z", 1), 1);
      }
    }
    ASSERT_EQ(write(sharedWrite, "s", 1), 1);
  });
  writer.join();
  int seen = 0;
  while (seen < 3) {
    if (Next().message == kSeen) ++seen;
  }
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].calls, cases[i].written ? 1 : 0) << "pipe " << i;
  EXPECT_EQ(peeks, 1);
  EXPECT_EQ(lateReads, 1);
}

TEST_F(DescriptorWatchTest, PeekAndWaitMessageRunReadyWatches) {
  auto [readEnd, writeEnd] = MakePipe();
  int calls = 0;
  Watch(readEnd, POLLIN, [&](int fd, short) {
    char b;
    ASSERT_EQ(read(fd, &b, 1), 1);
    ++calls;
  });
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(calls, 0) << "nothing written yet";
  ASSERT_EQ(write(writeEnd, "p", 1), 1);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "the callback posted nothing";
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(write(writeEnd, "q", 1), 1);
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(calls, 2);
}

TEST_F(DescriptorWatchTest, NestedLoopInsideACallbackDoesNotReenterIt) {
  auto [readEnd, writeEnd] = MakePipe();
  auto [other, otherWrite] = MakePipe();
  int depth = 0, maxDepth = 0, calls = 0, otherCalls = 0;
  Watch(readEnd, POLLIN, [&](int fd, short) {
    ++calls;
    maxDepth = std::max(maxDepth, ++depth);
    // Still readable while the nested loop runs: only the other watch may fire there.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    char b;
    ASSERT_EQ(read(fd, &b, 1), 1);
    --depth;
  });
  Watch(other, POLLIN, [&](int fd, short) {
    char b;
    ASSERT_EQ(read(fd, &b, 1), 1);
    ++otherCalls;
  });
  ASSERT_EQ(write(writeEnd, "n", 1), 1);
  ASSERT_EQ(write(otherWrite, "o", 1), 1);
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(otherCalls, 1);
}

TEST_F(DescriptorWatchTest, RefusesBadArguments) {
  EXPECT_EQ(platform::WatchDescriptor(-1, POLLIN, [](int, short) {}), 0u);
  auto [readEnd, writeEnd] = MakePipe();
  EXPECT_EQ(platform::WatchDescriptor(readEnd, POLLIN, nullptr), 0u);
  EXPECT_FALSE(platform::UnwatchDescriptor(0));
}

}  // namespace
