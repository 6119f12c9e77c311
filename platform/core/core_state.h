// Process-wide state of the windowing core (listed in platform/process_state.h).
#pragma once

#include "platform/core/clipboard_state.h"
#include "platform/core/drag_drop_state.h"
#include "platform/core/window_state.h"

namespace platform {

struct CoreState {
  WindowState windows;  // window tree, queues, timers, input state, backend
  ClipboardState clipboard;  // the in-process clipboard (backends without one)
  DragDropState dragDrop;  // drop targets, global memory blocks, the drag image
};

// The one record of this process, built on first use and never destroyed.
CoreState& CoreProcessState();

}  // namespace platform
