/*
 * Keeps a process-wide list of live RKTimer objects in the toolkit state, and per object a list of
 * multimedia timer entries, each an id, a name and an application flag. SetTimer raises the system
 * timer resolution once for the process, then starts a periodic event whose user value is the
 * object itself. TimerCallProc uses that value to call OnMTimer(id) and, for application timers,
 * the named overload. The kill paths take entries out under entryLock_ and stop the platform
 * events only after letting it go.
 */
#include "toolkit/window/rk_timer.h"

#include <algorithm>

#include "platform/core/multimedia_timer.h"
#include "toolkit/core/toolkit_state.h"

namespace Zelvo {

RKTimer::RKTimer() {
  ToolkitGlobals& state = ToolkitState();
  std::lock_guard<std::mutex> lock(state.rkTimerLock);
  // Registered under the global lock so that GetFSTimer can find this object by timer id.
  state.rkTimers.push_back(this);
}

RKTimer::~RKTimer() {
  // The events are stopped before the global lock is taken.
  KillTimer();
  ToolkitGlobals& state = ToolkitState();
  std::lock_guard<std::mutex> lock(state.rkTimerLock);
  // The first timer set destroyed lowers the resolution for all; the flag stays set.
  if (state.rkTimerResolutionRaised) timeEndPeriod(state.rkTimerAccuracy);
  state.rkTimers.erase(std::remove(state.rkTimers.begin(), state.rkTimers.end(), this), state.rkTimers.end());
}

void RKTimer::OnMTimer(UINT, CString) {}

int RKTimer::SetTimer(UINT periodMs, CString name, BOOL application) {
  ToolkitGlobals& state = ToolkitState();
  UINT accuracy;
  {
    std::lock_guard<std::mutex> lock(state.rkTimerLock);
    TIMECAPS caps{};
    if (!state.rkTimerResolutionRaised && timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) {
      // The tick accuracy is the device minimum raised to at least 1 and capped at the maximum.
      // For example, wPeriodMin 0 and wPeriodMax 1000000 give 1, and wPeriodMin 5 gives 5.
      state.rkTimerAccuracy = std::min(std::max<UINT>(caps.wPeriodMin, 1), caps.wPeriodMax);
      timeBeginPeriod(state.rkTimerAccuracy);
      state.rkTimerResolutionRaised = TRUE;
    }
    accuracy = state.rkTimerAccuracy;
  }
  // The entry is recorded before the first tick can ask for it.
  std::lock_guard<std::mutex> lock(entryLock_);
  const UINT id = timeSetEvent(periodMs, accuracy, &RKTimer::TimerCallProc, reinterpret_cast<DWORD_PTR>(this),
                               TIME_PERIODIC);
  entries_.push_back(Entry{id, name, application});
  return static_cast<int>(id);
}

int RKTimer::KillTimer(UINT id) {
  bool found = false;
  int left;
  {
    std::lock_guard<std::mutex> lock(entryLock_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it != entries_.end()) {
      entries_.erase(it);
      found = true;
    }
    left = static_cast<int>(entries_.size());
  }
  // An entry whose id is 0 was refused by the platform, so it is only dropped here and no event is
  // stopped.
  if (found && id != 0) timeKillEvent(id);
  return left;
}

int RKTimer::KillTimer(CString name) {
  UINT id = 0;
  bool found = false;
  int left;
  {
    std::lock_guard<std::mutex> lock(entryLock_);
    // Only the first entry with an equal name goes; other entries with the same name keep running.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (it != entries_.end()) {
      id = it->id;
      entries_.erase(it);
      found = true;
    }
    left = static_cast<int>(entries_.size());
  }
  if (found && id != 0) timeKillEvent(id);
  return left;
}

void RKTimer::KillTimer() {
  std::vector<Entry> doomed;
  {
    std::lock_guard<std::mutex> lock(entryLock_);
    // The swap empties the list under the lock, so ticks from then on find no entry; the events
    // themselves are stopped outside it.
    doomed.swap(entries_);
  }
  for (const Entry& e : doomed) {
    if (e.id != 0) timeKillEvent(e.id);
  }
}

BOOL RKTimer::GetTimerIsRun(UINT id) {
  std::lock_guard<std::mutex> lock(entryLock_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; }) ? TRUE : FALSE;
}

BOOL RKTimer::GetTimerIsRun(CString name) {
  std::lock_guard<std::mutex> lock(entryLock_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }) ? TRUE
                                                                                                       : FALSE;
}

BOOL RKTimer::IsAppTimer(UINT id) {
  std::lock_guard<std::mutex> lock(entryLock_);
  for (const Entry& e : entries_) {
    if (e.id == id) return e.application;
  }
  return FALSE;
}

CString RKTimer::GetTimerName(UINT id) {
  std::lock_guard<std::mutex> lock(entryLock_);
  for (const Entry& e : entries_) {
    if (e.id == id) return e.name;
  }
  return CString();
}

RKTimer* RKTimer::GetFSTimer(UINT id) {
  ToolkitGlobals& state = ToolkitState();
  std::lock_guard<std::mutex> lock(state.rkTimerLock);
  // The global lock is taken before each object's entryLock_. The first object that holds the id
  // wins.
  for (RKTimer* timer : state.rkTimers) {
    if (timer->GetTimerIsRun(id)) return timer;
  }
  return nullptr;
}

void RKTimer::TimerCallProc(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* self = reinterpret_cast<RKTimer*>(user);
  if (self == nullptr) return;
  self->OnMTimer(id);
  // IsAppTimer and GetTimerName each lock separately, so an entry killed between the two calls
  // yields an empty name.
  if (self->IsAppTimer(id)) self->OnMTimer(id, self->GetTimerName(id));
}

}  // namespace Zelvo
