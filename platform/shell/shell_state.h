// Process-wide state of the notification area (listed in platform/process_state.h).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/base/win_types.h"

namespace platform {

class StatusNotifierItem;  // platform/shell/status_notifier_item.h

struct ShellState {
  // Out of line, where the item type is complete. The process state is never destroyed: icons
  // still there at exit are dropped by the bus with their connections.
  ShellState();
  ~ShellState();
  std::mutex lock;                                                             // guards `icons`
  std::map<std::pair<HWND, UINT>, std::unique_ptr<StatusNotifierItem>> icons;  // by (window, icon id)
};

// The one record of this process, built on first use and never destroyed.
ShellState& ShellProcessState();

}  // namespace platform
