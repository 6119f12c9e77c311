// The paint manager's timers: the animation tick on the multimedia timer thread, control timers
// mapped to window timers with generated ids, and the WM_TIMER dispatch.
#include <algorithm>

#include "platform/core/window_api.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/paint_manager.h"
#include "toolkit/window/paint_manager_routing_walk.h"

namespace Zelvo {

void PaintManager::SetMTimer(UINT periodMs) {
  animationTimerId_ = static_cast<UINT>(RKTimer::SetTimer(periodMs, CString(), FALSE));
}

void PaintManager::KillMTimer(UINT id) { RKTimer::KillTimer(id); }

void PaintManager::KillMTimer() { RKTimer::KillTimer(); }

// Runs on the multimedia timer thread. The tree lock keeps the animation list and every control
// it reaches alive and still for the whole tick (toolkit/README.md).
void PaintManager::OnMTimer(UINT id) {
  if (id == 0 || id != animationTimerId_) return;
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  // Indexed: a tick may remove its own registration.
  for (size_t i = 0; i < animationControls_.size(); ++i) animationControls_[i]->OnTimer();
}

BOOL PaintManager::SetTimer(MControl* control, UINT key, UINT periodMs) {
  std::lock_guard<std::recursive_mutex> lock(timerLock_);
  for (ControlTimer& entry : controlTimers_) {
    if (entry.control != control || entry.window != window_ || entry.key != key) continue;
    if (!entry.killed) return FALSE;  // already running: the old period stays
    if (!::SetTimer(window_, entry.id, periodMs, nullptr)) return FALSE;
    entry.killed = FALSE;
    return TRUE;
  }
  controlTimerCounter_ = (controlTimerCounter_ + 1) % 240;
  if (!::SetTimer(window_, controlTimerCounter_, periodMs, nullptr)) return FALSE;
  controlTimers_.push_back(ControlTimer{window_, key, controlTimerCounter_, FALSE, control});
  return TRUE;
}

BOOL PaintManager::KillTimer(MControl* control, UINT key) {
  std::lock_guard<std::recursive_mutex> lock(timerLock_);
  for (ControlTimer& entry : controlTimers_) {
    if (entry.control == control && entry.window == window_ && entry.key == key && !entry.killed) {
      if (entry.window != nullptr && IsWindow(entry.window)) ::KillTimer(entry.window, entry.id);
      entry.killed = TRUE;
      return TRUE;
    }
  }
  return FALSE;
}

void PaintManager::KillTimer(MControl* control) {
  std::lock_guard<std::recursive_mutex> lock(timerLock_);
  auto doomed = std::stable_partition(controlTimers_.begin(), controlTimers_.end(), [&](const ControlTimer& e) {
    return !(e.control == control && e.window == window_);
  });
  for (auto it = doomed; it != controlTimers_.end(); ++it) {
    if (!it->killed && it->window != nullptr && IsWindow(it->window)) ::KillTimer(it->window, it->id);
  }
  controlTimers_.erase(doomed, controlTimers_.end());
}

void PaintManager::ClearTimers() {
  std::lock_guard<std::recursive_mutex> lock(timerLock_);
  for (const ControlTimer& entry : controlTimers_) {
    if (entry.window == window_ && !entry.killed && entry.window != nullptr && IsWindow(entry.window)) {
      ::KillTimer(entry.window, entry.id);
    }
  }
  controlTimers_.clear();
}

UINT PaintManager::GetControlTimerID(MControl* control, UINT key) {
  std::lock_guard<std::recursive_mutex> lock(timerLock_);
  for (const ControlTimer& entry : controlTimers_) {
    if (entry.control == control && entry.key == key) return entry.id;
  }
  return 0;
}

void PaintManager::OnTimer(UINT id) {
  if (id == kCaretTimerId) {
    OnCaretTimer();
    return;
  }
  if (id == kMessageHoldTimerId || id == kMessageFadeTimerId || id == kProgressTimerId) {
    OnOverlayTimer(id);
    return;
  }
  // The controls due now, collected under the timer lock and ticked outside it: a tick takes
  // the tree lock, which comes before the timer lock.
  std::vector<MControl*> due;
  {
    std::lock_guard<std::recursive_mutex> lock(timerLock_);
    for (const ControlTimer& entry : controlTimers_) {
      if (entry.window == window_ && entry.id == id && !entry.killed) due.push_back(entry.control);
    }
  }
  RoutingWalk walk(*this);
  for (MControl* control : due) {
    // An earlier tick may have removed this control (its entries go with it).
    bool stillDue = false;
    {
      std::lock_guard<std::recursive_mutex> lock(timerLock_);
      stillDue = std::any_of(controlTimers_.begin(), controlTimers_.end(), [&](const ControlTimer& e) {
        return e.control == control && e.window == window_ && e.id == id && !e.killed;
      });
    }
    if (stillDue) control->OnTimer();
  }
}

}  // namespace Zelvo
