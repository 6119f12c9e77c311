// The clock's record (part of the windowing core's process-wide state, window_state.h).
#pragma once

#include <chrono>
#include <mutex>

namespace platform {

struct ClockState {
  std::mutex lock;  // guards the three fields below; never held while calling out
  bool manual = false;
  std::chrono::steady_clock::time_point manualNow{};  // the time while manual time is on
  std::chrono::steady_clock::duration offset{};  // added to the system clock in real time
  std::mutex advancing;  // one Advance at a time, held until its callbacks have run
};

}  // namespace platform
