// One message queue per thread: posting, sending within and across threads, retrieval in the
// order sent, posted, quit, input, paint, timer, hover (the display's pending input collected
// before each paint, timer or hover); blocking without spinning.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/core/core_state.h"
#include "platform/base/report.h"
#include "platform/core/descriptor_watch.h"
#include "platform/core/window_api.h"
#include "platform/core/window_core.h"

namespace platform {

// Gives each thread a lazily created message queue registered in the window core, with an eventfd
// that wakes it from poll. Posting appends to the queue's posted or input list and wakes the owner
// if it is waiting. A send to another thread's window becomes a SentMessage that the receiver runs
// in ProcessIncomingSends, while the sender serves its own incoming sends as it waits. Retrieve
// loops over TryRetrieve under the core's single mutex and collects the display's input before it
// produces a paint, timer or hover. Window procedures, timer callbacks and input conversion run
// with that mutex released.
WindowState::WindowState() : core(std::make_unique<WindowCore>()) {}
WindowState::~WindowState() = default;

// Dereferences the WindowCore that WindowState's constructor created, so it is valid for as long
// as the process state lives.
WindowCore& Core() { return *CoreProcessState().windows.core; }

ThreadQueue::ThreadQueue() {
  // Non-blocking, so the drain loop in WaitForQueue ends when the counter is empty. On failure
  // wakeFd stays negative: WakeQueueLocked then writes nothing, and poll ignores a negative
  // descriptor.
  wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) ReportSystemFailure("eventfd for a message queue failed: ", static_cast<unsigned long>(errno));
}

ThreadQueue::~ThreadQueue() {
  if (wakeFd >= 0) close(wakeFd);
}

namespace {

// Zero means the kernel thread id has not been fetched yet for this thread.
thread_local DWORD tlsThreadId = 0;

// Ends the thread's part in the windowing core when the thread exits: its windows go away
// without messages (their procedures cannot run any more) and waiting senders are released.
void RetireQueue(const std::shared_ptr<ThreadQueue>& queue) {
  WindowCore& core = Core();
  std::vector<HWND> natives;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    // Cleared first and under the lock, so PostMessageW, PostThreadMessageW and SendAcrossThreads
    // refuse this queue from now on.
    queue->alive = false;
    core.queues.erase(queue->threadId);
    for (auto& sent : queue->sends) {
      // Each waiting sender sees done, stops waiting and returns whatever result its record holds,
      // without the procedure having run.
      sent->done = true;
      if (sent->sender) WakeQueueLocked(*sent->sender);
    }
    queue->sends.clear();
    queue->timers.clear();
  }
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    // The window list is copied under the lock, and each window is then forgotten with the lock
    // released.
    windows = queue->windows;
  }
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) ForgetWindow(*it);
}

// The thread_local holder's destructor runs at thread exit and retires the queue; other holders of
// the shared_ptr, such as senders, keep the ThreadQueue object itself alive.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (queue) RetireQueue(queue);
  }
};
thread_local QueueHolder tlsQueue;

bool IsDescendantLocked(HWND ancestor, HWND hwnd) {
  // Walks up the parent chain from hwnd, so hwnd itself does not count as its own descendant. An
  // unknown handle ends the walk and gives false. The caller must hold the core lock.
  for (WindowRecord* w = FindWindowLocked(hwnd); w && w->parent; w = FindWindowLocked(w->parent)) {
    if (w->parent == ancestor) return true;
  }
  return false;
}

bool MatchesFilterLocked(const MSG& m, HWND filter, UINT first, UINT last) {
  // A filter of -1 matches only thread messages, whose hwnd is null. A null filter matches every
  // window. Any other filter matches that window or a descendant. A range of 0..0 accepts every
  // message number.
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd != nullptr) return false;
  } else if (filter != nullptr && m.hwnd != filter && !IsDescendantLocked(filter, m.hwnd)) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

int MillisecondsUntil(Clock::time_point due, Clock::time_point now) {
  if (due <= now) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::microseconds>(due - now).count();
  // Rounds up so poll never wakes before the deadline: for example, 1500 µs becomes 2 ms. Far
  // deadlines are clamped to INT_MAX.
  return static_cast<int>(std::min<long long>((ms + 999) / 1000, INT_MAX));
}

// The nearest moment a timer or a hover becomes due, as a poll timeout (-1: none). In manual
// time only something due now counts: the clock moves by Advance, which wakes the waiters.
int NextDeadlineLocked(const ThreadQueue& q) {
  const auto now = Clock::now();
  const bool manual = clock::IsManualTime();
  int timeout = -1;
  // The timeout is the minimum over all timers and the hover deadline; -1 remains only when
  // neither exists.
  for (const TimerRecord& t : q.timers) {
    int ms = MillisecondsUntil(t.due, now);
    if (timeout < 0 || ms < timeout) timeout = ms;
  }
  if (q.trackWindow && (q.trackFlags & TME_HOVER)) {
    int ms = MillisecondsUntil(q.hoverDue, now);
    if (timeout < 0 || ms < timeout) timeout = ms;
  }
  if (manual && timeout > 0) return -1;
  return timeout;
}

// Again: the lock was let go for work of the core's own; try again. CollectInput: a paint, a
// timer or a hover is due, but the display's input (and the watched descriptors) were not
// collected since the last of those: input ranks above them, so it is collected first.
enum class Retrieved { Nothing, Message, Again, CollectInput };

// Whether a paint, a timer or a hover could be produced now (without producing it).
bool LowPriorityDueLocked(const ThreadQueue& q) {
  for (HWND hwnd : q.windows) {
    const WindowRecord* w = FindWindowLocked(hwnd);
    // Uses the same test as the paint loop in TryRetrieve. If they differed, CollectInput could be
    // returned with no paint to follow.
    if (w && w->invalidSet && !w->destroying && IsVisibleLocked(hwnd)) return true;
  }
  const auto now = Clock::now();
  for (const TimerRecord& t : q.timers) {
    if (t.due <= now) return true;
  }
  return q.trackWindow && (q.trackFlags & TME_HOVER) && q.hoverDue <= now;
}

// One attempt at taking a message off the queue. May release the lock while it converts raw
// input or handles the core's own notifications (then returns Again).
Retrieved TryRetrieve(ThreadQueue& q, MSG* out, HWND filter, UINT first, UINT last, bool remove,
                      std::unique_lock<std::mutex>& lk) {
  // Internal messages found before the first matching message are handled whatever the filter. One
  // that lies behind a matching message waits for a later retrieval.
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (it->internal != InternalKind::None) {
      // Copied before erase, which invalidates the iterator; the function returns without touching
      // it again.
      QueuedMessage m = *it;
      q.posted.erase(it);
      lk.unlock();
      HandleInternalMessage(m);
      lk.lock();
      return Retrieved::Again;
    }
    if (!MatchesFilterLocked(it->msg, filter, first, last)) continue;
    *out = it->msg;
    // A peek without removal leaves the message where it was, so it is found again next time.
    if (remove) q.posted.erase(it);
    return Retrieved::Message;
  }
  // Quit ranks after posted messages and ignores the window filter; any range starting at 0
  // accepts it. It is produced again on every peek until a removing retrieval clears it.
  if (q.quitPending && (first == 0 || (WM_QUIT >= first && WM_QUIT <= last))) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowMs(), Core().cursorPos};
    if (remove) q.quitPending = false;
    return Retrieved::Message;
  }
  for (auto it = q.input.begin(); it != q.input.end(); ++it) {
    if (!MatchesFilterLocked(it->msg, filter, first, last)) continue;
    QueuedMessage m = *it;
    // Raw mouse input is converted with the lock released. A dropped event gives Again. A peek
    // puts the converted message back at the front, so a later retrieval returns it without
    // converting it a second time.
    if (m.rawMouse) {
      q.input.erase(it);
      lk.unlock();
      MSG cooked{};
      bool keep = CookMouseMessage(q, m, &cooked);
      lk.lock();
      if (!keep) return Retrieved::Again;
      if (!remove) {
        QueuedMessage again = m;
        again.msg = cooked;
        again.rawMouse = false;
        q.input.push_front(again);
      }
      *out = cooked;
      return Retrieved::Message;
    }
    *out = m.msg;
    if (remove) {
      // The key's text is kept only when the key-down is removed; TranslateMessage turns it into
      // WM_CHAR.
      if (m.msg.message == WM_KEYDOWN || m.msg.message == WM_SYSKEYDOWN) {
        q.lastKeyText = m.text;
      }
      q.input.erase(it);
    }
    return Retrieved::Message;
  }
  // Input ranks above paint, timer and hover, so display input is collected before any of them is
  // produced.
  if (!q.inputCollected && LowPriorityDueLocked(q)) return Retrieved::CollectInput;
  for (HWND hwnd : q.windows) {
    WindowRecord* w = FindWindowLocked(hwnd);
    // The first visible, invalid window that is not being destroyed gets WM_PAINT. The invalid
    // state is left unchanged here; it is cleared when DispatchMessageW's BeginPaint or
    // ValidateRect runs.
    if (!w || !w->invalidSet || w->destroying || !IsVisibleLocked(hwnd)) continue;
    MSG m{hwnd, WM_PAINT, 0, 0, NowMs(), Core().cursorPos};
    if (!MatchesFilterLocked(m, filter, first, last)) continue;
    *out = m;
    // The next paint, timer or hover will wait for another collection of input.
    if (remove) q.inputCollected = false;
    return Retrieved::Message;
  }
  const auto now = Clock::now();
  TimerRecord* due = nullptr;
  // Of the due timers that pass the filter, the earliest due one is chosen.
  for (TimerRecord& t : q.timers) {
    if (t.due > now) continue;
    MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), NowMs(), Core().cursorPos};
    if (!MatchesFilterLocked(m, filter, first, last)) continue;
    if (!due || t.due < due->due) due = &t;
  }
  if (due) {
    *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), NowMs(), Core().cursorPos};
    if (remove) {
      // Keep the timer's rhythm; after a stall of more than a period, start again from now.
      due->due += std::chrono::milliseconds(due->elapse);
      // With elapse 100 and due 1000: retrieved at 1050, the next due time is 1100. Retrieved at
      // 1250, 1100 is already past, so the next due time is 1350.
      if (due->due <= now) due->due = now + std::chrono::milliseconds(due->elapse);
      q.inputCollected = false;
    }
    return Retrieved::Message;
  }
  MSG hover{};
  if (HoverDueLocked(q, &hover) && MatchesFilterLocked(hover, filter, first, last)) {
    *out = hover;
    // Unlike paint and timer, a hover clears inputCollected even on a peek.
    q.inputCollected = false;
    return Retrieved::Message;
  }
  return Retrieved::Nothing;
}

// Takes what the display and the watched descriptors have waiting, without blocking. Each call
// does a bounded amount of work (the backend's pump is bounded), and a retrieval makes at most one
// such call before each paint, timer or hover it produces: input cannot wait behind them, nor can
// a flood of input keep them from coming.
void CollectPendingInput(ThreadQueue& q) {
  WithBackend([](Backend& b) {
    b.PumpEvents();
    return 0;
  });
  // The watched descriptors run after the backend's pump, within the same collection.
  RunReadyDescriptorWatches();
  q.inputCollected = true;
}

// Retrieval shared by GetMessageW and PeekMessageW.
bool Retrieve(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool block) {
  auto queue = CurrentQueue();
  ThreadQueue& q = *queue;
  WindowCore& core = Core();
  // Limits a non-blocking retrieval to one collection of input per call.
  bool collectedNow = false;
  for (;;) {
    // Sends from other threads are served before each attempt, with the lock released, so a sender
    // never waits behind this thread's own messages.
    ProcessIncomingSends(q);
    int timeout = -1;
    bool collect = false;
    {
      std::unique_lock<std::mutex> lk(core.lock);
      Retrieved r;
      do {
        r = TryRetrieve(q, out, filter, first, last, remove, lk);
        // Leaves the retry loop when sends have arrived, so they are served first.
        if (r == Retrieved::Again && !q.sends.empty()) break;
      } while (r == Retrieved::Again);
      if (r == Retrieved::Message) {
        if (remove) q.lastMessage = *out;
        return true;
      }
      // Continuing goes back through ProcessIncomingSends.
      if (r == Retrieved::Again) continue;
      if (r == Retrieved::CollectInput) {
        collect = true;
      } else if (!block) {
        // A loop built on PeekMessage alone never waits, so it collects the input here, once.
        // Input that reaches the display after this call is collected again before the next
        // paint, timer or hover.
        if (collectedNow) {
          q.inputCollected = false;
          return false;
        }
        collect = true;
      } else {
        // Sends arrived since the last pass: serve them instead of sleeping.
        if (!q.sends.empty()) continue;
        // Set under the lock, so any poster that takes the lock later sees it and writes to the
        // eventfd. The counter holds that wake-up until the poll reads it, so none is lost.
        q.waiting = true;
        timeout = NextDeadlineLocked(q);
      }
    }
    if (collect) {
      CollectPendingInput(q);
      collectedNow = true;
      continue;
    }
    // WaitForQueue pumps the backend and marks input collected, so after any wake-up, paints and
    // timers may follow without another collection.
    WaitForQueue(q, timeout);
  }
}

}  // namespace

DWORD CurrentThreadId() {
  // Fetched through the raw gettid syscall once per thread, then cached.
  if (tlsThreadId == 0) tlsThreadId = static_cast<DWORD>(syscall(SYS_gettid));
  return tlsThreadId;
}

DWORD NowMs() {
  // The millisecond count is cut to a DWORD, so it wraps around.
  return static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
  // The first call on a thread creates the queue and registers it under its thread id; later calls
  // return the same queue.
  if (tlsQueue.queue) return tlsQueue.queue;
  auto queue = std::make_shared<ThreadQueue>();
  queue->threadId = CurrentThreadId();
  WindowCore& core = Core();
  {
    std::lock_guard<std::mutex> guard(core.lock);
    core.queues[queue->threadId] = queue;
  }
  tlsQueue.queue = queue;
  return queue;
}

void WakeQueueLocked(ThreadQueue& queue) {
  // Writes only while the owner is in or about to enter WaitForQueue. Otherwise the owner finds
  // the work before it sleeps, because waiting is set under the same lock. The caller holds the
  // core lock.
  if (!queue.waiting || queue.wakeFd < 0) return;
  const std::uint64_t one = 1;
  ssize_t written = write(queue.wakeFd, &one, sizeof one);
  (void)written;  // a full counter already wakes the reader
}

void PostLocked(ThreadQueue& queue, const QueuedMessage& message, bool inputMessage) {
  if (inputMessage) {
    // The list decides the rank: input is retrieved after posted messages and quit.
    queue.input.push_back(message);
  } else {
    queue.posted.push_back(message);
  }
  WakeQueueLocked(queue);
}

void WaitForQueue(ThreadQueue& q, int timeoutMs) {
  WindowCore& core = Core();
  // The backend is pumped once and asked for its descriptor. A negative descriptor means only the
  // wake descriptor and the watched ones are polled.
  int backendFd = WithBackend([](Backend& b) {
    b.PumpEvents();
    return b.EventFd();
  });
  pollfd fds[2] = {{q.wakeFd, POLLIN, 0}, {backendFd, POLLIN, 0}};
  int count = backendFd >= 0 ? 2 : 1;
  int rc = PollWithWatchedDescriptors(fds, count, timeoutMs);
  if (rc < 0 && errno != EINTR) ReportSystemFailure("poll on a message queue failed: ", static_cast<unsigned long>(errno));
  std::uint64_t value;
  // An eventfd read returns and resets the whole counter; the loop ends when the read fails with
  // EAGAIN.
  while (read(q.wakeFd, &value, sizeof value) > 0) {
  }
  // When the display's descriptor became readable, its events are pumped before returning.
  if (count == 2 && rc > 0 && (fds[1].revents & POLLIN)) {
    WithBackend([](Backend& b) {
      b.PumpEvents();
      return 0;
    });
  }
  std::lock_guard<std::mutex> guard(core.lock);
  q.waiting = false;
  // Both flags are set after the lock is retaken; retrieval then sees the input as freshly
  // collected.
  q.inputCollected = true;
}

bool ProcessIncomingSends(ThreadQueue& q) {
  WindowCore& core = Core();
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    WNDPROC proc = nullptr;
    {
      std::lock_guard<std::mutex> guard(core.lock);
      // Sends are taken one at a time, and the lock is released while each procedure runs, so it
      // may post or send itself. The return value tells whether any send was handled.
      if (q.sends.empty()) return any;
      sent = q.sends.front();
      q.sends.pop_front();
      // Once started, the send can no longer be withdrawn by the sender's timeout.
      sent->started = true;
      WindowRecord* w = FindWindowLocked(sent->hwnd);
      // A window that is gone or now belongs to another thread gets no call, and its sender
      // receives 0.
      if (w && w->threadId == q.threadId) proc = w->proc;
    }
    any = true;
    LRESULT result = 0;
    if (proc) {
      ++q.sendDepth;
      result = CallWindowProcW(proc, sent->hwnd, sent->message, sent->wParam, sent->lParam);
      --q.sendDepth;
    }
    std::lock_guard<std::mutex> guard(core.lock);
    sent->result = result;
    sent->done = true;
    if (sent->sender) WakeQueueLocked(*sent->sender);
  }
}

namespace {

LRESULT SendAcrossThreads(ThreadQueue& receiver, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs,
                          bool* answered) {
  auto own = CurrentQueue();
  WindowCore& core = Core();
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = own;
  // A negative timeout means wait without limit; the deadline is then never read.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  {
    std::lock_guard<std::mutex> guard(core.lock);
    // A retired receiver answers nothing: answered stays false and 0 is returned.
    if (!receiver.alive) {
      *answered = false;
      return 0;
    }
    receiver.sends.push_back(sent);
    WakeQueueLocked(receiver);
  }
  for (;;) {
    // Serving sends to this thread while waiting lets two threads that send to each other both
    // make progress.
    ProcessIncomingSends(*own);
    int wait = -1;
    {
      std::lock_guard<std::mutex> guard(core.lock);
      if (sent->done) {
        *answered = true;
        return sent->result;
      }
      if (timeoutMs >= 0) {
        wait = MillisecondsUntil(deadline, Clock::now());
        if (wait == 0 && !sent->started) {
          auto& s = receiver.sends;
          // Not yet started when time is up: the send is withdrawn and reported as unanswered.
          s.erase(std::remove(s.begin(), s.end(), sent), s.end());
          *answered = false;
          return 0;
        }
        if (wait == 0) {
          wait = 1;  // already running: its answer is near
        } else if (clock::IsManualTime()) {
          wait = -1;  // the time-out ends by Advance, which wakes this wait
        }
      }
      // Sends arrived meanwhile: loop to serve them before sleeping.
      if (!own->sends.empty()) continue;
      own->waiting = true;
    }
    WaitForQueue(*own, wait);
  }
}

}  // namespace

LRESULT SendToWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> receiver;
  WNDPROC proc = nullptr;
  {
    LockedWindow w(hwnd);
    // An unknown window gives 0. The same thread calls the procedure directly; another thread's
    // window is sent to with no time limit.
    if (!w) return 0;
    if (w->threadId == CurrentThreadId()) {
      proc = w->proc;
    } else {
      receiver = w->queue;
    }
  }
  if (!receiver) return CallWindowProcW(proc, hwnd, msg, wParam, lParam);
  bool answered = false;
  return SendAcrossThreads(*receiver, hwnd, msg, wParam, lParam, -1, &answered);
}

}  // namespace platform

using namespace platform;

DWORD GetCurrentThreadId() { return CurrentThreadId(); }
DWORD GetTickCount() { return NowMs(); }

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null procedure returns 0 without being called.
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // Null output gives -1. Otherwise Retrieve blocks until a message arrives, and only WM_QUIT
  // returns FALSE.
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Retrieve(msg, hwnd, filterMin, filterMax, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  // The scratch MSG lets callers pass null; with PM_REMOVE the message is still taken and
  // discarded.
  MSG scratch{};
  return Retrieve(msg ? msg : &scratch, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false) ? TRUE
                                                                                                          : FALSE;
}

BOOL WaitMessage() {
  auto queue = CurrentQueue();
  WindowCore& core = Core();
  int timeout;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    // Returns at once when messages, sends or quit are queued. Paints are not checked here, and
    // due timers give a zero timeout.
    if (!queue->posted.empty() || !queue->input.empty() || !queue->sends.empty() || queue->quitPending) return TRUE;
    queue->waiting = true;
    timeout = NextDeadlineLocked(*queue);
  }
  WaitForQueue(*queue, timeout);
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null window posts a thread message to the caller's own thread.
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wParam, lParam);
  WindowCore& core = Core();
  const DWORD now = NowMs();
  // The predicate refuses windows whose queue has been retired; the post then fails with FALSE.
  LockedWindow w(hwnd, [](const WindowRecord& r) { return r.queue->alive; });
  if (!w) return FALSE;
  QueuedMessage m;
  m.msg = MSG{hwnd, msg, wParam, lParam, now, core.cursorPos};
  PostLocked(*w->queue, m, false);
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Creates the caller's queue, so a thread may post to itself before its first retrieval.
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  WindowCore& core = Core();
  const DWORD now = NowMs();
  std::lock_guard<std::mutex> guard(core.lock);
  auto it = core.queues.find(threadId);
  if (it == core.queues.end() || !it->second->alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  QueuedMessage m;
  m.msg = MSG{nullptr, msg, wParam, lParam, now, core.cursorPos};
  PostLocked(*it->second, m, false);
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendToWindow(hwnd, msg, wParam, lParam);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
  std::shared_ptr<ThreadQueue> receiver;
  WNDPROC proc = nullptr;
  {
    LockedWindow w(hwnd);
    if (!w) return 0;
    if (w->threadId == CurrentThreadId()) {
      proc = w->proc;
    } else {
      receiver = w->queue;
    }
  }
  LRESULT r;
  if (!receiver) {
    r = CallWindowProcW(proc, hwnd, msg, wParam, lParam);
  } else {
    bool answered = false;
    // Clamped so a large UINT cannot become negative, which would mean no time limit. The function
    // returns 1 on success. It returns 0 for an unknown window, a retired receiver or a time-out,
    // and then writes no result.
    r = SendAcrossThreads(*receiver, hwnd, msg, wParam, lParam, static_cast<int>(std::min<UINT>(timeoutMs, INT_MAX)),
                          &answered);
    if (!answered) {
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
  }
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // lParam carries the TIMERPROC. The timer is looked up by hwnd and id, so a message for a timer
  // killed after retrieval is dropped.
  if ((msg->message == WM_TIMER) && msg->lParam != 0) {
    // A timer with a callback: call it instead of the window procedure, if it still exists.
    bool exists = false;
    {
      auto queue = CurrentQueue();
      std::lock_guard<std::mutex> guard(Core().lock);
      for (const TimerRecord& t : queue->timers) {
        if (t.hwnd == msg->hwnd && t.id == msg->wParam) exists = true;
      }
    }
    if (!exists) return 0;
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  WNDPROC proc = nullptr;
  unsigned paintsBefore = 0;
  {
    LockedWindow w(msg->hwnd);
    if (!w) return 0;
    // Only the thread that owns the window may dispatch to it.
    if (w->threadId != CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    proc = w->proc;
    // The BeginPaint count is recorded before the call, to tell afterwards whether the procedure
    // painted.
    paintsBefore = w->beginPaints;
  }
  LRESULT result = CallWindowProcW(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that neither painted nor validated would otherwise get WM_PAINT forever. One
    // that called BeginPaint has validated what it painted; what it invalidated since must stay.
    bool painted = false;
    {
      std::lock_guard<std::mutex> guard(Core().lock);
      WindowRecord* w = FindWindowLocked(msg->hwnd);
      painted = w != nullptr && w->beginPaints != paintsBefore;
    }
    if (!painted) ValidateRect(msg->hwnd, nullptr);
  }
  return result;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  // Key-downs may add a character. Other keyboard messages return TRUE and add nothing; any other
  // message returns FALSE.
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ? TRUE : FALSE;
  }
  auto queue = CurrentQueue();
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  const wchar_t text = queue->lastKeyText;
  // A character is added only for the key-down most recently removed, matched by window, key and
  // time. Clearing the text stops a second call from adding it twice.
  if (text == 0 || queue->lastMessage.hwnd != msg->hwnd || queue->lastMessage.wParam != msg->wParam ||
      queue->lastMessage.time != msg->time) {
    return TRUE;
  }
  queue->lastKeyText = 0;
  QueuedMessage m;
  m.msg = MSG{msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(text),
              msg->lParam, msg->time, msg->pt};
  queue->input.push_front(m);  // the character comes before any later key
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(Core().lock);
  // Only a flag is set; a later call overwrites the exit code. No wake-up is sent, since the
  // caller owns the queue.
  queue->quitPending = true;
  queue->quitCode = exitCode;
}

// Gives the time of the last message removed by retrieval on this thread.
DWORD GetMessageTime() { return CurrentQueue()->lastMessage.time; }

// ---- Timers -------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // A thread timer (null window) belongs to the caller's queue; a window timer belongs to the
  // window's queue. An existing timer with the same window and id is reset; otherwise a new one is
  // added.
  constexpr UINT kMinimum = 10;  // as USER_TIMER_MINIMUM
  constexpr UINT kMaximum = 0x7FFFFFFF;
  // Limits the period, for example a request for 0 becomes 10 ms.
  const UINT elapse = std::clamp(elapseMs, kMinimum, kMaximum);
  std::shared_ptr<ThreadQueue> queue;
  WindowCore& core = Core();
  if (!hwnd) queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(core.lock);
  if (hwnd) {
    WindowRecord* w = FindWindowOrFailLocked(hwnd);
    if (!w) return 0;
    queue = w->queue;
  }
  const auto due = Clock::now() + std::chrono::milliseconds(elapse);
  for (TimerRecord& t : queue->timers) {
    // A thread timer with id 0 never matches, so it always creates a new timer. A window timer
    // with id 0 is reported as 1.
    if (t.hwnd == hwnd && t.id == id && (hwnd || id != 0)) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      WakeQueueLocked(*queue);
      return hwnd ? (id ? id : 1) : id;
    }
  }
  UINT_PTR newId = id;
  if (!hwnd) {
    // Thread timer ids come from a counter that goes back to 1 after 0x7FFF; the id passed in is
    // not used for a new timer.
    newId = queue->nextThreadTimerId++;
    if (queue->nextThreadTimerId > 0x7FFF) queue->nextThreadTimerId = 1;
  }
  queue->timers.push_back(TimerRecord{hwnd, newId, elapse, proc, due});
  WakeQueueLocked(*queue);
  return hwnd ? (newId ? newId : 1) : newId;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  WindowCore& core = Core();
  std::shared_ptr<ThreadQueue> queue;
  if (!hwnd) queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(core.lock);
  if (hwnd) {
    WindowRecord* w = FindWindowOrFailLocked(hwnd);
    if (!w) return FALSE;
    queue = w->queue;
  }
  auto& timers = queue->timers;
  // Removes the first timer with that window and id. It returns FALSE when there is none or the
  // window is unknown.
  auto it = std::find_if(timers.begin(), timers.end(), [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}
