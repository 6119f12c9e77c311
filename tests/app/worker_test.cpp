#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/cooler_feed.h"
#include "app/thread_basic.h"

namespace {

using namespace std::chrono_literals;

// The feed with its task bodies and feed step recorded instead of carried out.
class RecordingFeed : public app::CoolerFeed {
 public:
  ~RecordingFeed() override { StopWorkers(); }
  bool HasUpdateTasks() const override { return true; }
  void RefreshDevices() override { Note(1); }
  void CarryOutUpdateTask(int32_t code, int) override { Note(code); }

  std::vector<int> Done() {
    std::lock_guard<std::mutex> hold(lock_);
    return done_;
  }
  // The bodies done so far of the update codes (3 to 8) only, or of the others only.
  std::vector<int> Done(bool updates) {
    std::vector<int> picked;
    for (int code : Done())
      if ((code >= 3) == updates) picked.push_back(code);
    return picked;
  }
  // Waits until `count` bodies ran (or 5 s passed).
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, 5s, [&] { return done_.size() >= count; });
  }

 private:
  void Note(int code) {
    std::lock_guard<std::mutex> hold(lock_);
    done_.push_back(code);
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> done_;
};

TEST(Worker, RunTakesOneCodePerCallAndDropsCodesWithoutBody) {
  RecordingFeed feed;
  for (int code : {5, 1, 6, 2, 0, 9, -1, 3, 4, 7, 8, 1, 1}) feed.PostTask(code);
  int calls = 0;
  while (!feed.taskQueue.empty()) {
    feed.Run();
    ++calls;
  }
  EXPECT_EQ(calls, 13);
  // The refreshes ran here; the update codes were handed to the update worker, in their order.
  EXPECT_EQ(feed.Done(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(feed.updateWorker.Pending(), 6u);
  feed.updateWorker.StartWorker();
  ASSERT_TRUE(feed.WaitFor(9));
  EXPECT_EQ(feed.Done(), (std::vector<int>{1, 1, 1, 5, 6, 3, 4, 7, 8}));
}

TEST(Worker, WithoutUpdateTasksTheUpdateCodesAreDropped) {
  class HeadlessFeed : public RecordingFeed {
   public:
    bool HasUpdateTasks() const override { return false; }
  } feed;
  for (int code : {5, 1, 6, 3, 4, 7, 8}) feed.PostTask(code);
  for (int i = 0; i < 7; ++i) feed.Run();
  EXPECT_EQ(feed.Done(), (std::vector<int>{1}));
  EXPECT_EQ(feed.updateWorker.Pending(), 0u);
  feed.StartWorkers();
  EXPECT_EQ(feed.updateWorker.running.load(), 0) << "no update worker where there are no update tasks";
  EXPECT_TRUE(feed.StopWorkers());
}

TEST(Worker, EmptyQueueWithoutCoolerDoesNothing) {
  RecordingFeed feed;
  feed.devicePresent = false;
  const auto start = std::chrono::steady_clock::now();
  feed.Run();
  EXPECT_TRUE(feed.Done().empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "no feed step (which sleeps a second)";
}

TEST(Worker, StartedWorkerCarriesOutCodesInOrderIncludingOnesQueuedLater) {
  RecordingFeed feed;
  feed.StartWorkers();
  EXPECT_EQ(feed.intervalMs, 16u);
  EXPECT_EQ(feed.loopMode, 1);
  feed.PostTask(5);
  feed.PostTask(1);
  feed.PostTask(6);
  ASSERT_TRUE(feed.WaitFor(3));
  feed.PostTask(4);
  feed.PostTask(2);
  feed.PostTask(3);
  feed.PostTask(1);
  ASSERT_TRUE(feed.WaitFor(6));
  EXPECT_TRUE(feed.StopWorkers());
  // Two threads: each kind in the order queued.
  EXPECT_EQ(feed.Done(true), (std::vector<int>{5, 6, 4, 3}));
  EXPECT_EQ(feed.Done(false), (std::vector<int>{1, 1}));
  EXPECT_EQ(feed.running.load(), 0);
  EXPECT_EQ(feed.doneEvent, nullptr);
  EXPECT_EQ(feed.updateWorker.running.load(), 0);
  EXPECT_EQ(feed.updateWorker.doneEvent, nullptr);
}

TEST(Worker, StartTwiceStartsOneThread) {
  RecordingFeed feed;
  feed.StartWorker();
  const auto first = feed.doneEvent;
  feed.StartWorker();
  EXPECT_EQ(feed.doneEvent, first);
  feed.StopWorker();
}

TEST(Worker, StopWithoutStartReturnsAtOnce) {
  RecordingFeed feed;
  const auto start = std::chrono::steady_clock::now();
  feed.StopWorker();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_EQ(feed.running.load(), 0);
}

// A worker whose step blocks until released, to stop it in the middle of a task.
class BlockingWorker : public app::CThreadBasic {
 public:
  void Run() override {
    entered = true;
    while (!release) std::this_thread::sleep_for(1ms);
    ++runs;
  }
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};
};

TEST(Worker, StopGivesUpAfterASecondAndTheThreadStillEndsSafely) {
  BlockingWorker worker;
  worker.StartWorker();
  while (!worker.entered) std::this_thread::sleep_for(1ms);
  std::weak_ptr<app::WorkerEvent> event = worker.doneEvent;
  const auto start = std::chrono::steady_clock::now();
  worker.StopWorker();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 3s);
  EXPECT_EQ(worker.doneEvent, nullptr);
  // The thread still holds its event and sets it when the task returns.
  std::shared_ptr<app::WorkerEvent> held = event.lock();
  ASSERT_NE(held, nullptr);
  worker.release = true;
  std::unique_lock<std::mutex> hold(held->lock);
  EXPECT_TRUE(held->changed.wait_for(hold, 5s, [&] { return held->done; }));
  EXPECT_EQ(worker.runs.load(), 1) << "the loop saw running at 0 after the task";
}

TEST(Worker, ThreadThatOutlivedAStopEndsWhenTheWorkerIsStartedAgain) {
  BlockingWorker worker;
  worker.StartWorker();
  while (!worker.entered) std::this_thread::sleep_for(1ms);
  std::shared_ptr<app::WorkerEvent> first = worker.doneEvent;
  worker.StopWorker();  // gives up: the task still runs
  worker.StartWorker();
  ASSERT_NE(worker.doneEvent, first);
  worker.release = true;
  {
    std::unique_lock<std::mutex> hold(first->lock);
    EXPECT_TRUE(first->changed.wait_for(hold, 5s, [&] { return first->done; }))
        << "the first thread must end rather than turn alongside the second";
  }
  worker.StopWorker();
}

// The feed step's second of sleep ends as soon as the worker is asked to stop.
class SleepingFeed : public app::CoolerFeed {
 public:
  void RefreshDevices() override { devicePresent = true; }
};

TEST(Worker, StopDuringTheFeedSleepReturnsWhenTheThreadEnds) {
  SleepingFeed feed;
  feed.StartWorker();
  feed.PostTask(app::TASK_REFRESH_DEVICES);
  std::this_thread::sleep_for(300ms);  // well inside a feed step's pause
  std::shared_ptr<app::WorkerEvent> event = feed.doneEvent;
  const auto start = std::chrono::steady_clock::now();
  feed.StopWorker();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
  std::lock_guard<std::mutex> hold(event->lock);
  EXPECT_TRUE(event->done) << "StopWorker returned because the thread ended";
}

// A feed that counts the worker's turns and tells when the worker found nothing to do.
class CountingFeed : public RecordingFeed {
 public:
  void Run() override {
    ++turns;
    RecordingFeed::Run();
  }
  bool HasWork() override {
    const bool work = RecordingFeed::HasWork();
    if (!work) {
      std::lock_guard<std::mutex> hold(idleLock_);
      ++idleChecks_;
      idleChanged_.notify_all();
    }
    return work;
  }
  // Waits until the worker found nothing to do at least `count` times (or 5 s passed).
  bool WaitForIdle(int count) {
    std::unique_lock<std::mutex> hold(idleLock_);
    return idleChanged_.wait_for(hold, 5s, [&] { return idleChecks_ >= count; });
  }
  std::atomic<int> turns{0};

 private:
  std::mutex idleLock_;
  std::condition_variable idleChanged_;
  int idleChecks_ = 0;
};

TEST(Worker, IdleWorkerWithoutCoolerSleepsUntilACodeIsPosted) {
  CountingFeed feed;
  feed.StartWorkers();
  feed.PostTask(app::TASK_REFRESH_DEVICES);  // records 1; no cooler is present afterwards
  ASSERT_TRUE(feed.WaitFor(1));
  ASSERT_TRUE(feed.WaitForIdle(1));
  const int turnsWhenIdle = feed.turns.load();
  // A worker that turned every 16 ms would call Run several times in this window.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(feed.turns.load(), turnsWhenIdle) << "Run was called without work";

  // Work wakes it, and the codes still run in the order they were queued.
  feed.PostTask(4);
  feed.PostTask(3);
  ASSERT_TRUE(feed.WaitFor(3));
  EXPECT_EQ(feed.Done(), (std::vector<int>{1, 4, 3}));
  EXPECT_TRUE(feed.StopWorkers()) << "idle workers end at once when asked";
  EXPECT_EQ(feed.running.load(), 0);
}

// A step that waits for a gate the test holds, and never touches its object after the gate opens.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
};

class GatedWorker : public app::CThreadBasic {
 public:
  explicit GatedWorker(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  void Run() override {
    const std::shared_ptr<Gate> gate = gate_;  // the object may be gone when the gate opens
    std::unique_lock<std::mutex> hold(gate->lock);
    gate->entered = true;
    gate->changed.notify_all();
    gate->changed.wait(hold, [&] { return gate->open; });
  }

 private:
  std::shared_ptr<Gate> gate_;
};

TEST(Worker, ThreadLeavesItsOwnerAloneAfterAStopThatGaveUp) {
  const auto gate = std::make_shared<Gate>();
  auto* worker = new GatedWorker(gate);
  worker->StartWorker();
  {
    std::unique_lock<std::mutex> hold(gate->lock);
    ASSERT_TRUE(gate->changed.wait_for(hold, 5s, [&] { return gate->entered; }));
  }
  const std::shared_ptr<app::WorkerEvent> event = worker->doneEvent;
  EXPECT_FALSE(worker->StopWorker()) << "the task still runs";
  // What the window mode's end does next: the owner goes (a sanitizer build reports any later use).
  delete worker;
  {
    std::lock_guard<std::mutex> hold(gate->lock);
    gate->open = true;
  }
  gate->changed.notify_all();
  std::unique_lock<std::mutex> hold(event->lock);
  EXPECT_TRUE(event->changed.wait_for(hold, 5s, [&] { return event->done; }));
}

TEST(Worker, StoppedBeforeTheThreadRunsNeverCallsRun) {
  for (int i = 0; i < 20; ++i) {
    BlockingWorker worker;
    worker.release = true;
    worker.StartWorker();
    worker.StopWorker();
    // Run may have been called before the stop; it is never called after the thread saw it.
    const int runs = worker.runs.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.runs.load(), runs);
  }
}

}  // namespace
