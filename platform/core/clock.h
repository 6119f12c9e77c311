// The one clock of the platform layer. Window timers, mouse hover, double-click timing, message
// times, GetTickCount, timeGetTime, time-outs of message waits and the multimedia timers all read
// it. It follows the system's monotonic clock unless manual time is switched on: then it stands
// still and moves only by Advance, so tests of timers and animations run without waiting.
#pragma once

#include <chrono>

namespace platform {

namespace clock {

using TimePoint = std::chrono::steady_clock::time_point;

// The time now: the monotonic clock, or manual time while it is on.
TimePoint Now();

// Switches manual time on or off. The clock never goes back: manual time starts where the
// clock stands, and real time resumes from where manual time left it. Waiting threads and the
// multimedia timer thread are woken to look at their deadlines again. Programs never need it;
// real time is the default.
void UseManualTime(bool manual);
bool IsManualTime();

// Moves manual time forward by `ms` (switching manual time on first if it is off). When it
// returns, every multimedia-timer callback that became due has run on the timer thread, in
// time order, as many times as it became due; threads waiting for messages have been woken so
// that they see their due timers and hovers. Must not be called from a multimedia-timer
// callback (the callbacks due then run only after that callback returns).
void Advance(unsigned ms);

}  // namespace clock

// A std::chrono clock over clock::Now(), for the core's deadlines.
struct Clock {
  using rep = std::chrono::steady_clock::rep;
  using period = std::chrono::steady_clock::period;
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;
  static constexpr bool is_steady = true;
  static time_point now() { return clock::Now(); }
};

}  // namespace platform
