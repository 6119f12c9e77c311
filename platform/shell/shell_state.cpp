#include "platform/shell/shell_state.h"

#include "platform/shell/status_notifier_item.h"

namespace platform {

// Out of line, where the item type is complete.
ShellState::ShellState() = default;
ShellState::~ShellState() = default;

ShellState& ShellProcessState() {
  // Built on first use, so that other libraries' static initialisers may call in safely.
  static ShellState* state = new ShellState();  // never destroyed: threads may outlive exit
  return *state;
}

}  // namespace platform
