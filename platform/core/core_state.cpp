#include "platform/core/core_state.h"

namespace platform {

CoreState& CoreProcessState() {
  // Built on first use, so that other libraries' static initialisers may call in safely.
  static CoreState* state = new CoreState();  // never destroyed: threads may outlive exit
  return *state;
}

}  // namespace platform
