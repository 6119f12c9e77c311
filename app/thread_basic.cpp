#include "app/thread_basic.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace app {

namespace {

// The worker's event, seen from inside the worker thread (null on every other thread).
thread_local WorkerEvent* currentWorkerEvent = nullptr;

}  // namespace

uint32_t TickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool WorkerHasEnded(const std::shared_ptr<WorkerEvent>& event) {
  if (!event) return true;
  std::lock_guard<std::mutex> hold(event->lock);
  return event->done;
}

CThreadBasic::~CThreadBasic() {
  std::lock_guard<std::mutex> hold(taskLock);
  taskQueue.clear();
}

void CThreadBasic::StartWorker() {
  if (running.load() != 0) return;
  intervalMs = 16;
  loopMode = 1;
  startTick = TickCount();
  doneEvent = std::make_shared<WorkerEvent>();
  running.store(1);
  try {
    std::thread(ThreadProcedure, this, doneEvent).detach();
  } catch (const std::system_error&) {
    // As with a thread that could not be created: running stays 1, the queue is never served.
  }
}

void CThreadBasic::PostTask(int32_t code) {
  {
    std::lock_guard<std::mutex> hold(taskLock);
    taskQueue.push_back(code);
  }
  WakeWorker();
}

void CThreadBasic::WakeWorker() {
  // Taken after the change is visible: an idle thread either tests HasWork after this lock is
  // released, or is already waiting and gets the signal.
  if (const std::shared_ptr<WorkerEvent> event = doneEvent) {
    std::lock_guard<std::mutex> hold(event->lock);
    event->changed.notify_all();
  }
}

bool CThreadBasic::StopWorker() {
  return WaitForEnd(AskToStop(), std::chrono::steady_clock::now() + std::chrono::milliseconds(1000));
}

std::shared_ptr<WorkerEvent> CThreadBasic::AskToStop() {
  if (running.load() == 0) return nullptr;
  std::shared_ptr<WorkerEvent> event = std::move(doneEvent);
  doneEvent.reset();
  running.store(0);
  if (!event) return nullptr;
  std::lock_guard<std::mutex> hold(event->lock);
  event->stopRequested = true;
  event->changed.notify_all();  // wakes a pause; notified under the lock so no wake is lost
  return event;
}

bool CThreadBasic::WaitForEnd(const std::shared_ptr<WorkerEvent>& event, std::chrono::steady_clock::time_point deadline) {
  if (!event) return true;
  std::unique_lock<std::mutex> hold(event->lock);
  return event->changed.wait_until(hold, deadline, [&] { return event->done; });
}

bool CThreadBasic::TakeTask(int32_t* code) {
  std::lock_guard<std::mutex> hold(taskLock);
  if (taskQueue.empty()) return false;
  *code = taskQueue.front();
  taskQueue.pop_front();
  return true;
}

bool CThreadBasic::HasTask() {
  std::lock_guard<std::mutex> hold(taskLock);
  return !taskQueue.empty();
}

bool CThreadBasic::Pause(uint32_t ms) {
  WorkerEvent* event = currentWorkerEvent;
  if (!event) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return running.load() != 0;
  }
  std::unique_lock<std::mutex> hold(event->lock);
  return !event->changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return event->stopRequested; });
}

uint32_t CThreadBasic::ThreadProcedure(CThreadBasic* worker, std::shared_ptr<WorkerEvent> event) {
  currentWorkerEvent = event.get();
  // Read now: once a stop is asked the owner may be destroyed at any moment after the running
  // task returns, so from then on only the shared event is touched.
  const uint32_t status = worker->startTick;
  if (worker->loopMode == 0) {
    worker->Run();
  } else {
    const auto interval = std::chrono::milliseconds(worker->intervalMs);
    std::unique_lock<std::mutex> hold(event->lock);
    while (!event->stopRequested) {
      hold.unlock();
      worker->Run();
      hold.lock();
      if (event->stopRequested) break;
      // A turn with work pauses for the interval; an idle worker sleeps until work is posted.
      // HasWork is asked under the event's lock, which PostTask takes after queueing.
      if (event->changed.wait_for(hold, interval, [&] { return event->stopRequested; })) break;
      event->changed.wait(hold, [&] { return event->stopRequested || worker->HasWork(); });
    }
  }
  {
    std::lock_guard<std::mutex> hold(event->lock);
    event->done = true;
  }
  event->changed.notify_all();
  currentWorkerEvent = nullptr;
  return status;
}

}  // namespace app
