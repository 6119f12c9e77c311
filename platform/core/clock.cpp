// The platform's clock: the system's monotonic clock, or manual time moved by Advance.
#include "platform/core/clock.h"

#include "platform/core/window_core.h"

namespace platform {

namespace clock {

TimePoint Now() {
  ClockState& c = Core().clock;
  std::lock_guard<std::mutex> guard(c.lock);
  if (c.manual) return c.manualNow;
  return std::chrono::steady_clock::now() + c.offset;
}

bool IsManualTime() {
  ClockState& c = Core().clock;
  std::lock_guard<std::mutex> guard(c.lock);
  return c.manual;
}

void UseManualTime(bool manual) {
  ClockState& c = Core().clock;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.manual == manual) return;
    const auto system = std::chrono::steady_clock::now();
    if (manual) {
      c.manualNow = system + c.offset;
    } else {
      c.offset = c.manualNow - system;
    }
    c.manual = manual;
  }
  // Deadlines were computed for the other kind of time.
  NotifyMultimediaTimersOfClock();
  WakeAllQueuesForClock();
}

void Advance(unsigned ms) {
  ClockState& c = Core().clock;
  UseManualTime(true);
  std::lock_guard<std::mutex> serial(c.advancing);
  TimePoint target;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    target = c.manualNow + std::chrono::milliseconds(ms);
  }
  // Step from one multimedia deadline to the next so that each callback sees the time it was
  // due at and periodic timers run once per period passed.
  for (;;) {
    TimePoint step = target;
    TimePoint due;
    if (NextMultimediaDue(&due) && due < target) step = due;
    {
      std::lock_guard<std::mutex> guard(c.lock);
      if (!c.manual) break;  // switched off meanwhile: real time has taken over
      if (step > c.manualNow) c.manualNow = step;
    }
    if (!SettleMultimediaTimers()) {
      // On the timer thread: what became due runs once this callback has returned.
      std::lock_guard<std::mutex> guard(c.lock);
      if (c.manual && target > c.manualNow) c.manualNow = target;
      break;
    }
    if (step >= target) break;
  }
  WakeAllQueuesForClock();
}

}  // namespace clock

void WakeAllQueuesForClock() {
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  for (auto& entry : core.queues) WakeQueueLocked(*entry.second);
}

}  // namespace platform
