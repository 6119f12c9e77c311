/*
 * Keeps a job queue that the worker thread drains: Run takes one job under the lock and calls it
 * after releasing the lock, so a Post from another thread never waits for a running job.
 */
#include "app/update_worker.h"

#include <utility>

namespace app {

UpdateWorker::~UpdateWorker() {
  std::lock_guard<std::mutex> hold(jobLock_);
  jobs_.clear();
}

void UpdateWorker::Post(Job job) {
  {
    std::lock_guard<std::mutex> hold(jobLock_);
    jobs_.push_back(std::move(job));
  }
  WakeWorker();
}

void UpdateWorker::Run() {
  Job job;
  {
    std::lock_guard<std::mutex> hold(jobLock_);
    if (jobs_.empty()) return;
    job = std::move(jobs_.front());
    jobs_.pop_front();
  }
  job();
}

bool UpdateWorker::HasWork() { return Pending() > 0; }

size_t UpdateWorker::Pending() {
  std::lock_guard<std::mutex> hold(jobLock_);
  return jobs_.size();
}

}  // namespace app
