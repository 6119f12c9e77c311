// Process-wide state of the windowing core (part of the core's record, core_state.h).
#pragma once

#include <memory>

namespace platform {

struct WindowCore;  // platform/core/window_core.h

struct WindowState {
  WindowState();
  ~WindowState();
  // Window classes, the window tree, one message queue per thread, timers, input state, the
  // backend in use, the multimedia timers and the clock; internal to the windowing core.
  std::unique_ptr<WindowCore> core;
};

}  // namespace platform
