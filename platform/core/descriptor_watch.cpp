// The calling thread's descriptor watches, polled together with its message queue.
#include "platform/core/descriptor_watch.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct Watch {
  unsigned id = 0;
  int fd = -1;
  short events = 0;
  bool removed = false;
  bool running = false;  // its callback is on the stack: left out of nested polls
  DescriptorCallback callback;
};

// Per thread, not per process: a watch lives and fires on the thread that made it.
struct ThreadWatches {
  std::vector<std::shared_ptr<Watch>> watches;
  unsigned nextId = 1;
};

thread_local ThreadWatches tlsWatches;

// Runs the callbacks of `ready` (each paired with its revents), skipping watches removed by an
// earlier callback of the same round.
void RunCallbacks(const std::vector<std::pair<std::shared_ptr<Watch>, short>>& ready) {
  bool first = true;
  for (const auto& [watch, polled] : ready) {
    if (watch->removed) continue;
    short revents = polled;
    if (!first) {
      // An earlier callback (or a loop it ran) may have consumed what poll() saw: ask again,
      // so a callback never reads a descriptor that has nothing left.
      pollfd again{watch->fd, watch->events, 0};
      if (poll(&again, 1, 0) <= 0 || again.revents == 0) continue;
      revents = again.revents;
    }
    first = false;
    watch->running = true;
    // A copy: the callback may unwatch itself, which drops the stored function.
    DescriptorCallback callback = watch->callback;
    callback(watch->fd, revents);
    watch->running = false;
  }
}

int PollAndRun(pollfd* fixed, int count, int timeoutMs) {
  ThreadWatches& tw = tlsWatches;
  std::vector<pollfd> fds(fixed, fixed + count);
  std::vector<std::shared_ptr<Watch>> polled;
  for (const auto& w : tw.watches) {
    if (w->removed || w->running) continue;
    fds.push_back(pollfd{w->fd, w->events, 0});
    polled.push_back(w);
  }
  const int rc = poll(fds.data(), fds.size(), timeoutMs);
  const int saved = errno;
  if (rc > 0) {
    std::vector<std::pair<std::shared_ptr<Watch>, short>> ready;
    for (size_t i = 0; i < polled.size(); ++i) {
      const short revents = fds[static_cast<size_t>(count) + i].revents;
      if (revents != 0) ready.emplace_back(polled[i], revents);
    }
    RunCallbacks(ready);
  }
  for (int i = 0; i < count; ++i) fixed[i].revents = fds[static_cast<size_t>(i)].revents;
  errno = saved;
  return rc;
}

}  // namespace

unsigned WatchDescriptor(int fd, short events, DescriptorCallback callback) {
  if (fd < 0 || !callback) return 0;
  ThreadWatches& tw = tlsWatches;
  auto watch = std::make_shared<Watch>();
  watch->id = tw.nextId++;
  if (tw.nextId == 0) tw.nextId = 1;
  watch->fd = fd;
  watch->events = events;
  watch->callback = std::move(callback);
  tw.watches.push_back(watch);
  return watch->id;
}

bool UnwatchDescriptor(unsigned id) {
  ThreadWatches& tw = tlsWatches;
  auto it = std::find_if(tw.watches.begin(), tw.watches.end(), [id](const auto& w) { return w->id == id; });
  if (it == tw.watches.end()) return false;
  (*it)->removed = true;
  // A running callback has its own copy; what the stored one captured is released now.
  (*it)->callback = nullptr;
  tw.watches.erase(it);
  return true;
}

int PollWithWatchedDescriptors(pollfd* fixed, int count, int timeoutMs) { return PollAndRun(fixed, count, timeoutMs); }

void RunReadyDescriptorWatches() {
  if (tlsWatches.watches.empty()) return;
  PollAndRun(nullptr, 0, 0);
}

}  // namespace platform
