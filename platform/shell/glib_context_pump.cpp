/*
 * Runs a GLib main context's prepare, query, check and dispatch steps one at a time, woken by
 * descriptor watches on the calling thread instead of by a blocking poll. Iterate first finishes a
 * cycle left prepared by the previous call: a zero-timeout poll fills revents, then check and
 * dispatch run. It then prepares and queries the next cycle, keeping the descriptors in fds_ and
 * arming a timerfd with the time-out. Watch turns fds_ and the timerfd into descriptor watches
 * whose callbacks call Iterate again. prepared_ links one call to the next, and Drain abandons
 * that chain for a final flush.
 */
#include "platform/shell/glib_context_pump.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/base/report.h"
#include "platform/core/descriptor_watch.h"

namespace platform {

GlibContextPump::GlibContextPump(GMainContext* context) : context_(g_main_context_ref(context)) {
  // Without ownership, prepare, check and dispatch may not be called, so Iterate and Drain do
  // nothing when this fails.
  acquired_ = g_main_context_acquire(context_) != FALSE;
  if (!acquired_) ReportSystemFailure("A GLib main context is owned by another thread");
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerFd_ < 0) ReportSystemFailure("timerfd for a GLib main context failed: ", static_cast<unsigned long>(errno));
  // prepared_ is still false here, so this first pass only prepares, queries and installs the
  // watches.
  Iterate();
}

GlibContextPump::~GlibContextPump() {
  Unwatch();
  if (timerFd_ >= 0) close(timerFd_);
  if (acquired_) g_main_context_release(context_);
  g_main_context_unref(context_);
}

void GlibContextPump::Iterate() {
  if (!acquired_) return;
  if (inIteration_) {
    // Asked from inside a dispatched callback: the running iteration goes round once more.
    again_ = true;
    return;
  }
  inIteration_ = true;
  do {
    again_ = false;
    if (prepared_) {
      // The watch told us something is ready; poll() again fills every descriptor's revents.
      std::vector<pollfd> ready(fds_.size());
      for (size_t i = 0; i < fds_.size(); ++i) ready[i] = pollfd{fds_[i].fd, static_cast<short>(fds_[i].events), 0};
      // With no descriptors poll is skipped; on EINTR the revents stay 0, so check sees nothing
      // ready on the descriptors.
      if (!ready.empty() && poll(ready.data(), ready.size(), 0) < 0 && errno != EINTR) {
        ReportSystemFailure("poll on a GLib main context failed: ", static_cast<unsigned long>(errno));
      }
      for (size_t i = 0; i < fds_.size(); ++i) fds_[i].revents = static_cast<gushort>(ready[i].revents);
      prepared_ = false;
      if (g_main_context_check(context_, maxPriority_, fds_.data(), static_cast<gint>(fds_.size()))) {
        g_main_context_dispatch(context_);
      }
    }
    g_main_context_prepare(context_, &maxPriority_);
    gint timeout = -1;
    // query writes at most the given number of entries and returns how many it needs: with 8 slots
    // and 11 needed it is asked again with 11, and afterwards fds_ is shrunk to the exact count.
    if (fds_.size() < 8) fds_.resize(8);
    for (;;) {
      const gint n =
          g_main_context_query(context_, maxPriority_, &timeout, fds_.data(), static_cast<gint>(fds_.size()));
      if (n <= static_cast<gint>(fds_.size())) {
        fds_.resize(static_cast<size_t>(n));
        break;
      }
      fds_.resize(static_cast<size_t>(n));
    }
    prepared_ = true;
    if (timerFd_ >= 0) {
      // A time-out of 0 (something is ready now) still goes through the loop's wait, so
      // messages are not starved by a busy context.
      itimerspec when{};
      if (timeout >= 0) {
        when.it_value.tv_sec = timeout / 1000;
        // An all-zero it_value disarms a timerfd, so a time-out of 0 becomes 1 ns and -1 leaves
        // the timer disarmed; 1500 ms gives 1 s and 500000000 ns.
        when.it_value.tv_nsec = (timeout % 1000) * 1000000L + (timeout == 0 ? 1 : 0);
      }
      timerfd_settime(timerFd_, 0, &when, nullptr);
    }
  } while (again_);
  inIteration_ = false;
  // Installed only after the loop, so the watches match the last query.
  Watch();
}

void GlibContextPump::Drain() {
  if (!acquired_) return;
  Unwatch();
  // The outstanding query is abandoned; g_main_context_iteration runs whole cycles of its own.
  prepared_ = false;
  while (g_main_context_iteration(context_, FALSE)) {
  }
}

void GlibContextPump::Watch() {
  Unwatch();
  auto fire = [this](int, short) { Iterate(); };
  for (const GPollFD& f : fds_) {
    if (f.fd >= 0) watches_.push_back(WatchDescriptor(f.fd, static_cast<short>(f.events), fire));
  }
  if (timerFd_ >= 0) {
    watches_.push_back(WatchDescriptor(timerFd_, POLLIN, [this](int fd, short) {
      std::uint64_t expirations;
      // The non-blocking read fails once the counter is empty; without emptying it the descriptor
      // would stay readable and fire again at once.
      while (read(fd, &expirations, sizeof expirations) > 0) {
      }
      Iterate();
    }));
  }
}

void GlibContextPump::Unwatch() {
  // Watch starts here, so watches from an earlier iteration never pile up.
  for (unsigned id : watches_) UnwatchDescriptor(id);
  watches_.clear();
}

}  // namespace platform
