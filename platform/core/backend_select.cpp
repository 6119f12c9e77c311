// The backend in use: made at first use (ChooseBackend), or installed.
#include "platform/core/backend.h"
#include "platform/core/window_core.h"

namespace platform {

// Makes the backend lazily with ChooseBackend on first use. Callers hold `backendLock`.
Backend& BackendLocked() {
  WindowCore& core = Core();
  if (!core.backend) core.backend = ChooseBackend();
  return *core.backend;
}

Backend& CurrentBackend() {
  std::lock_guard<std::recursive_mutex> guard(Core().backendLock);
  return BackendLocked();
}

// The two locks are taken one after the other, never nested. The screen is marked unknown so its
// geometry is re-read from the new backend.
void InstallBackend(std::unique_ptr<Backend> backend) {
  WindowCore& core = Core();
  {
    std::lock_guard<std::recursive_mutex> guard(core.backendLock);
    core.backend = std::move(backend);
  }
  {
    std::lock_guard<std::mutex> guard(core.lock);
    core.screenKnown = false;
  }
  RefreshScreenFromBackend();
}

}  // namespace platform
