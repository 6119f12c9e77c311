#include "platform/gdi/gdi_state.h"

namespace platform {

GdiState& GdiProcessState() {
  // Built on first use, so that other libraries' static initialisers may call in safely.
  static GdiState* state = new GdiState();  // never destroyed: threads may outlive exit
  return *state;
}

}  // namespace platform
