#include "platform/system/system_state.h"

namespace platform {

SystemState& SystemProcessState() {
  // Built on first use, so that other libraries' static initialisers may call in safely.
  static SystemState* state = new SystemState();  // never destroyed: threads may outlive exit
  return *state;
}

}  // namespace platform
