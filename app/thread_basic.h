// The worker: one thread that calls Run every intervalMs milliseconds, and a queue of task codes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace app {

// What the worker thread and its owner share. Owned jointly by the thread and the worker object,
// so that a StopWorker that gave up waiting leaves the thread a valid event to set when it ends,
// and the thread learns of the stop here, without going back to an owner that may be gone.
struct WorkerEvent {
  std::mutex lock;
  std::condition_variable changed;  // signalled when the thread ends, a stop is asked or work is posted
  bool stopRequested = false;       // set by StopWorker; the thread ends at its next turn
  bool done = false;  // set by the thread as its very last action (manual reset, never reset)
};

class CThreadBasic {
 public:
  CThreadBasic() = default;
  virtual ~CThreadBasic();
  CThreadBasic(const CThreadBasic&) = delete;
  CThreadBasic& operator=(const CThreadBasic&) = delete;

  // Starts the thread unless it runs already: intervalMs 16, loop mode on.
  void StartWorker();
  // Appends a task code at the back of the queue and wakes an idle worker; never blocks longer
  // than the queue's lock and the event's lock.
  void PostTask(int32_t code);
  // Asks the thread to stop and waits for it for at most 1000 ms. A pause of the worker (the
  // loop's interval, the feed's second) ends at once; a running task is not interrupted. Returns
  // whether the thread has ended (true when none was running). After a false return the thread
  // no longer reads or writes this object once its running task returns, but the task itself
  // still uses it: the object must outlive that task.
  bool StopWorker();
  // StopWorker in two halves, so that several workers can be asked first and then waited for
  // together: AskToStop asks the thread to stop and returns its event (null when none was
  // running); WaitForEnd waits for that event until `deadline`.
  std::shared_ptr<WorkerEvent> AskToStop();
  static bool WaitForEnd(const std::shared_ptr<WorkerEvent>& event, std::chrono::steady_clock::time_point deadline);
  // One step of the worker, on the worker thread.
  virtual void Run() = 0;
  // Whether Run has anything to do now. The loop calls it on the worker thread after each Run:
  // while it is false the thread sleeps until PostTask, WakeWorker or StopWorker. The default
  // keeps calling Run every intervalMs milliseconds.
  virtual bool HasWork() { return true; }

  std::shared_ptr<WorkerEvent> doneEvent;  // null when no worker was started or after StopWorker
  std::atomic<int32_t> running{0};         // 1 while the thread is to keep turning
  int32_t loopMode = 0;                    // 1: call Run until running is 0; 0: call Run once
  uint32_t intervalMs = 1;                 // pause after each Run
  uint32_t startTick = 0;                  // tick count when the worker started; its exit status
  std::list<int32_t> taskQueue;            // pending codes, oldest first; guarded by taskLock
  std::mutex taskLock;

 protected:
  // Removes the code at the front of the queue; false when the queue is empty.
  bool TakeTask(int32_t* code);
  // Whether the queue holds a code.
  bool HasTask();
  // Sleeps `ms` milliseconds; on the worker thread the sleep ends early when StopWorker asks the
  // thread to stop. Returns whether the worker is still to keep running.
  bool Pause(uint32_t ms);
  // Makes an idle worker ask HasWork again (for work that arrives without a task code).
  void WakeWorker();

 private:
  static uint32_t ThreadProcedure(CThreadBasic* worker, std::shared_ptr<WorkerEvent> event);
};

// Milliseconds of a monotonic clock, cut to 32 bits as the system tick count is.
uint32_t TickCount();

// Whether the thread of `event` (a worker's doneEvent, taken while it ran) has ended; true for
// none (a worker that never started).
bool WorkerHasEnded(const std::shared_ptr<WorkerEvent>& event);

}  // namespace app
