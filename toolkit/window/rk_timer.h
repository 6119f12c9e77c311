// RKTimer: a set of periodic multimedia timers whose ticks run on the platform's multimedia timer
// thread. The paint manager uses one of them as its animation timer.
#pragma once

#include <mutex>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

namespace Zelvo {

class RKTimer {
 public:
  RKTimer();
  // Stops every timer of this object; a tick running on the timer thread is waited for.
  virtual ~RKTimer();
  RKTimer(const RKTimer&) = delete;
  RKTimer& operator=(const RKTimer&) = delete;

  // Called after OnMTimer(id) for timers started with the application flag.
  virtual void OnMTimer(UINT id, CString name);
  // Called on every tick, on the timer thread.
  virtual void OnMTimer(UINT id) = 0;

  // Starts a periodic timer; its id, or 0 when the platform refused (the entry is kept anyway).
  int SetTimer(UINT periodMs, CString name, BOOL application);
  // Stop the first entry with that id / exact name; the number of entries left.
  int KillTimer(UINT id);
  int KillTimer(CString name);
  void KillTimer();
  BOOL GetTimerIsRun(UINT id);
  BOOL GetTimerIsRun(CString name);
  BOOL IsAppTimer(UINT id);
  CString GetTimerName(UINT id);
  // The live RKTimer that runs the timer `id`; null if none.
  static RKTimer* GetFSTimer(UINT id);
  static void TimerCallProc(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

 private:
  struct Entry {
    UINT id;
    CString name;
    BOOL application;
  };
  // Guards entries_ against the timer thread; never held while a platform timer is stopped,
  // since stopping waits for a running tick that may read the entries.
  std::mutex entryLock_;
  std::vector<Entry> entries_;
};

}  // namespace Zelvo
