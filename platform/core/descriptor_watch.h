// Watching file descriptors from a thread's message loop, so that one loop per thread serves
// windows, sockets, device monitors, signals and the session bus alike.
//
// A watch belongs to the thread that made it. Its callback runs on that thread, while the
// thread waits in GetMessageW or WaitMessage (or for the answer of a SendMessageW to another
// thread), or polls in PeekMessageW, whenever poll() reports one of the watched events (or an
// error or hang-up) on the descriptor. WaitMessage returns after a callback has run, even when
// the callback posted nothing. The callback may add and
// remove watches, its own included. While a callback runs, its watch is left out of nested
// message loops the callback may start, so it is never re-entered.
#pragma once

#include <poll.h>

#include <functional>

namespace platform {

using DescriptorCallback = std::function<void(int fd, short revents)>;

// Watches `fd` for `events` (POLLIN, POLLOUT, ...); returns the watch's id (never 0), or 0 when
// `fd` is negative or there is no callback. Watching the same descriptor twice gives two
// independent watches.
unsigned WatchDescriptor(int fd, short events, DescriptorCallback callback);
// Ends a watch of the calling thread; false when the thread has no watch with that id. The
// callback is not called again (a running one finishes).
bool UnwatchDescriptor(unsigned id);

// For the message queue: polls `fixed` (the queue's own descriptors) together with the calling
// thread's watched descriptors, runs the callbacks of the watches that are ready, and returns
// poll()'s result for the whole set, with the revents of `fixed` filled in.
int PollWithWatchedDescriptors(pollfd* fixed, int count, int timeoutMs);
// For loops that never wait (PeekMessageW): runs the callbacks of ready watches without waiting.
void RunReadyDescriptorWatches();

}  // namespace platform
