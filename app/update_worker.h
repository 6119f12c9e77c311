// The update tasks' own thread. A version check or a download waits for the network for as long
// as its transfer's deadline allows; here it never holds up the feed's worker, whose feed steps
// and device refreshes go on meanwhile. Jobs run one at a time, in the order they were posted.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "app/thread_basic.h"

namespace app {

class UpdateWorker : public CThreadBasic {
 public:
  using Job = std::function<void()>;

  UpdateWorker() = default;
  ~UpdateWorker() override;

  // Appends a job and wakes the thread; never blocks longer than the queue's lock and the
  // event's lock. A job posted before StartWorker waits for it.
  void Post(Job job);
  // Carries out the oldest job, if any. Worker thread.
  void Run() override;
  // Whether a job is waiting.
  bool HasWork() override;
  // The jobs not yet started.
  size_t Pending();

 private:
  std::mutex jobLock_;  // guards jobs_; held only to add or take a job
  std::deque<Job> jobs_;
};

}  // namespace app
