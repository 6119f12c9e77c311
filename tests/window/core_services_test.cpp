// Queues across threads, timers, paint generation, presented pixels, layered windows, classes,
// properties and the offscreen screen.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/multimedia_timer.h"
#include "platform/core/public_property.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/surface_dc.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/window_test_support.h"

using namespace window_test;

namespace {

class CoreServicesTest : public WindowTest {};

// kAsk is handled by the window on the main thread. kAskBack is answered with 1000 by the window
// on the sender thread.
constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kAskBack = WM_APP + 2;

// Records which thread ran the kAsk branch, so the test can check that the receiver's thread did
// the work.
std::atomic<DWORD> g_handledOn{0};
// Set only while the sender thread's window exists. When it is null, AnsweringProc adds 0 instead
// of asking back.
HWND g_otherThreadWindow = nullptr;

LRESULT AnsweringProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kAsk) {
    g_handledOn = GetCurrentThreadId();
    // Ask back a window of the sending thread while that thread waits for this answer.
    LRESULT back = g_otherThreadWindow ? SendMessageW(g_otherThreadWindow, kAskBack, wParam, 0) : 0;
    // With wParam 21 and a back answer of 1000, this returns 1042.
    return static_cast<LRESULT>(wParam) * 2 + back;
  }
  if (msg == kAskBack) return 1000;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Each call tries to register again. Repeated registrations fail, the return value is ignored, and
// the class name stays valid for CreateWindowExW.
const wchar_t* AnsweringClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &AnsweringProc;
  wc.lpszClassName = L"AnsweringWindow";
  RegisterClassW(&wc);
  return L"AnsweringWindow";
}

// The main thread pumps messages while the sender thread calls into it. The reply is 21 * 2 + 1000
// = 1042 only if the main thread's procedure can send kAskBack to a window owned by the sender. It
// can do that because the sender, while blocked in SendMessageW, still serves messages sent to its
// own windows.
TEST_F(CoreServicesTest, SendAcrossThreadsRunsOnTheReceiverAndAnswersBackWithoutDeadlock) {
  HWND mine = CreateWindowExW(0, AnsweringClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const DWORD self = GetCurrentThreadId();
  std::atomic<bool> done{false};
  std::atomic<LRESULT> answer{0};
  std::atomic<DWORD> senderThread{0};
  std::thread sender([&] {
    senderThread = GetCurrentThreadId();
    g_otherThreadWindow =
        CreateWindowExW(0, AnsweringClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Blocks until the main thread's GetMessageW loop runs kAsk. While it waits, this thread must
    // answer the kAskBack sent to its own window.
    answer = SendMessageW(mine, kAsk, 21, 0);
    DestroyWindow(g_otherThreadWindow);
    g_otherThreadWindow = nullptr;
    // A thread message has no hwnd, which is how the loop below tells it apart. It is posted only
    // after the reply arrived and the window was destroyed.
    PostThreadMessageW(self, WM_APP + 3, 0, 0);
    done = true;
  });
  MSG msg;
  bool threadMessage = false;
  // GetMessageW is where the main thread runs messages sent from the other thread. The loop must
  // keep pumping until the sender signals that it is finished.
  while (!threadMessage) {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    if (msg.hwnd == nullptr && msg.message == WM_APP + 3) threadMessage = true;
    DispatchMessageW(&msg);
  }
  sender.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(answer, 21 * 2 + 1000);
  EXPECT_EQ(g_handledOn, self) << "the receiver's thread ran the procedure";
}

TEST_F(CoreServicesTest, PostedMessagesComeBeforePaintAndTimers) {
  // With manual time, the timer becomes due only when AdvanceTime moves the clock.
  platform::offscreen::UseManualTime(true);
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 40});
  Pump();
  SetTimer(hwnd, 5, 10, nullptr);
  // Advancing exactly one period of 10 makes timer 5 due, so the queue now holds a timer, a paint
  // and a posted message at once.
  platform::offscreen::AdvanceTime(10);
  RECT dirty{10, 10, 20, 20};
  InvalidateRect(hwnd, &dirty, FALSE);
  PostMessageW(hwnd, WM_APP, 0, 0);
  RECT update;
  // The update region is exactly the invalidated 10 to 20 square, not the whole window.
  ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &dirty));
  MSG msg;
  std::vector<UINT> order;
  // At most three removals, one for each kind of message queued. Posted messages come first, then
  // WM_PAINT, then WM_TIMER, regardless of the order they were produced in.
  for (int i = 0; i < 3 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    order.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_APP, WM_PAINT, WM_TIMER}));
  EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE)) << "painting validated the window";
  KillTimer(hwnd, 5);
}

TEST_F(CoreServicesTest, TimersRepeatUntilKilledAndCallTheirProcedure) {
  platform::offscreen::UseManualTime(true);
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 10, 10});
  // A timer with a window keeps the caller's id, so SetTimer returns 7.
  EXPECT_EQ(SetTimer(hwnd, 7, 10, nullptr), 7u);
  int ticks = 0;
  MSG msg;
  for (int period = 0; period < 3; ++period) {
    // Each period starts with nothing due. A timer message appears only after the clock moves by
    // its 10 ms period.
    EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "not due yet";
    platform::offscreen::AdvanceTime(10);
    // The timer is due, so GetMessageW returns. The check below still filters, because some other
    // message could come first.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    if (msg.message == WM_TIMER && msg.hwnd == hwnd) {
      EXPECT_EQ(msg.wParam, 7u);
      ++ticks;
    }
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(KillTimer(hwnd, 7));
  // The second kill fails because the id is already gone.
  EXPECT_FALSE(KillTimer(hwnd, 7));
  platform::offscreen::AdvanceTime(30);
  EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) << "a killed timer is silent";

  // Static so that Proc, a plain function usable as a TIMERPROC, can reach them without a capture.
  static int called = 0;
  static UINT_PTR calledWith = 0;
  struct Callback {
    static void Proc(HWND, UINT msg, UINT_PTR id, DWORD) {
      if (msg == WM_TIMER) {
        ++called;
        calledWith = id;
      }
    }
  };
  called = 0;
  // With no window, id 0 asks for a generated id. The callback runs when DispatchMessageW handles
  // the WM_TIMER.
  const UINT_PTR id = SetTimer(nullptr, 0, 10, &Callback::Proc);
  ASSERT_NE(id, 0u);
  platform::offscreen::AdvanceTime(10);
  while (called == 0) {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(calledWith, id);
  KillTimer(nullptr, id);
}

TEST_F(CoreServicesTest, QuitComesAfterPostedMessages) {
  // The quit request waits until the posted WM_APP is taken. GetMessageW then returns FALSE and
  // carries the exit code 3 in wParam.
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 1, 0);
  PostQuitMessage(3);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_APP);
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

// Paints only the invalid rectangle, opaque red. MarkDirty flags the written pixels before
// EndPaint closes the paint.
LRESULT PainterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    platform::Bitmap* pixels = platform::GetDCSurface(dc);
    for (int y = ps.rcPaint.top; y < ps.rcPaint.bottom; ++y) {
      for (int x = ps.rcPaint.left; x < ps.rcPaint.right; ++x) pixels->SetPixel(x, y, 0xFFFF0000u);
    }
    pixels->MarkDirty();
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(CoreServicesTest, PaintedPixelsArePresentedForReadBack) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &PainterProc;
  wc.lpszClassName = L"PainterWindow";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"PainterWindow", L"", WS_POPUP, 0, 0, 30, 30, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  Pump();
  // A window that has just been shown is wholly invalid, so the first paint reaches the far corner
  // (29, 29) of the 30 by 30 window.
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 29, 29), 0xFFFF0000u) << "the first paint covers the window";
  // Baseline number of presents, so the two below can be counted.
  const int presents = platform::offscreen::PresentCount(hwnd);
  RECT small{0, 0, 5, 5};
  // Draw blue directly, then let a small paint present only its own area.
  HDC dc = GetDC(hwnd);
  platform::GetDCSurface(dc)->Clear(0xFF0000FFu);
  platform::GetDCSurface(dc)->MarkDirty();
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 20, 20), 0xFF0000FFu) << "ReleaseDC presents";
  InvalidateRect(hwnd, &small, FALSE);
  Pump();
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 2, 2), 0xFFFF0000u);
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 20, 20), 0xFF0000FFu);
  // Two presents: one from ReleaseDC and one from the paint of the 5 by 5 area. The blue outside
  // that area stays as ReleaseDC presented it.
  EXPECT_EQ(platform::offscreen::PresentCount(hwnd), presents + 2);
  // The window sits at the screen origin, so window pixel (2, 2) is also screen pixel (2, 2).
  auto screen = platform::offscreen::ScreenPixels();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->PixelAt(2, 2), 0xFFFF0000u);
}

TEST_F(CoreServicesTest, LayeredUpdateTakesTheSourceRectangleAndAlpha) {
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, WS_EX_LAYERED);
  platform::Bitmap source(60, 60);
  source.Clear(0xFFFFFFFFu);
  source.SetPixel(10, 10, 0xFF102030u);
  for (int y = 10; y < 20; ++y) {
    // Source columns 30 to 39 and rows 10 to 19 become fully transparent.
    for (int x = 10; x < 20; ++x) source.SetPixel(x + 20, y, 0);  // a transparent hole at (20..30, 0..10)
  }
  source.MarkDirty();
  HDC dc = platform::CreateSurfaceDC(&source);
  // The source origin (10, 10) becomes window pixel (0, 0). For example, window (25, 5) reads
  // source (35, 15), which is inside the hole.
  POINT dst{500, 400}, src{10, 10};
  SIZE size{40, 40};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  Log().clear();
  // Giving a position and a size moves and resizes the window, with the usual position-change
  // messages in this order.
  ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, &dst, &size, dc, &src, 0, &blend, ULW_ALPHA));
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}, {WM_MOVE}, {WM_SIZE}}));
  RECT r;
  GetWindowRect(hwnd, &r);
  // The new rectangle is the destination point (500, 400) plus the 40 by 40 size.
  EXPECT_TRUE(r.left == 500 && r.top == 400 && r.right == 540 && r.bottom == 440);
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 0, 0), 0xFF102030u);
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 25, 5), 0u);
  // Screen (525, 405) is window (25, 5), which is a transparent pixel. Screen (505, 405) is window
  // (5, 5), which reads opaque white source (15, 15).
  EXPECT_EQ(WindowFromPoint(POINT{525, 405}), nullptr) << "clicks pass through transparent pixels";
  EXPECT_EQ(WindowFromPoint(POINT{505, 405}), hwnd);

  blend.SourceConstantAlpha = 128;
  // Null position and size keep the current placement. A constant alpha of 128 scales every
  // channel of the white source from 0xFF to 0x80.
  ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, nullptr, nullptr, dc, &src, 0, &blend, ULW_ALPHA));
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 5, 5), 0x80808080u);
  platform::DeleteSurfaceDC(dc);

  HWND plain = CreateRecorder(WS_POPUP, RECT{0, 0, 10, 10});
  // A window without WS_EX_LAYERED is refused.
  EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ULW_ALPHA))
      << "only layered windows";
}

TEST_F(CoreServicesTest, ClassesRegisterOnceAndPlatformClassesCanBeExtended) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = L"OnceOnly";
  wc.style = CS_DBLCLKS;
  ATOM atom = RegisterClassW(&wc);
  // Registration outlives a single test in the process, so the class may already exist. That case
  // must report ERROR_CLASS_ALREADY_EXISTS.
  if (atom == 0) {
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  }
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  // The lookup uses a lower-case name yet finds the class and its CS_DBLCLKS style.
  EXPECT_TRUE(GetClassInfoExW(nullptr, L"onceonly", &info)) << "names compare without case";
  EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_FALSE(GetClassInfoExW(nullptr, L"NoSuchClass", &info));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  // A module's own class is found for that module, and not as a platform class.
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x1234);
  wc.hInstance = module;
  wc.lpszClassName = L"ModuleOnly";
  RegisterClassW(&wc);
  // A class registered with a module is not visible through a null module.
  EXPECT_FALSE(GetClassInfoExW(nullptr, L"ModuleOnly", &info));
  EXPECT_TRUE(GetClassInfoExW(module, L"ModuleOnly", &info));
  EXPECT_TRUE(GetClassInfoExW(module, L"OnceOnly", &info)) << "platform classes are seen from every module";
}

TEST_F(CoreServicesTest, PropertiesUserDataAndText) {
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 10, 10});
  int marker = 0;
  EXPECT_TRUE(SetPropW(hwnd, L"Control", &marker));
  // Property names match without regard to case. RemovePropW hands back the stored pointer, and
  // afterwards the lookup gives null.
  EXPECT_EQ(GetPropW(hwnd, L"control"), &marker);
  EXPECT_EQ(RemovePropW(hwnd, L"Control"), &marker);
  EXPECT_EQ(GetPropW(hwnd, L"Control"), nullptr);
  // SetWindowLongPtrW returns the previous user data, which is 0 on a new window.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 77), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 77);
  EXPECT_TRUE(SetWindowTextW(hwnd, L"Velmora"));
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 7);
  wchar_t text[4];
  // A buffer of 4 holds 3 characters plus the terminator, so the seven-character title is cut to
  // its first three.
  EXPECT_EQ(GetWindowTextW(hwnd, text, 4), 3);
  EXPECT_EQ(std::wstring(text), L"Vel");
  EXPECT_EQ(platform::offscreen::NativeTitle(hwnd), L"Velmora");
  Log().clear();
  // Changing the extended style is bracketed by WM_STYLECHANGING and WM_STYLECHANGED with
  // GWL_EXSTYLE in wParam. The native hints then follow the new bits.
  SetWindowLongW(hwnd, GWL_EXSTYLE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  EXPECT_TRUE(MatchesSequence(Log(), {{WM_STYLECHANGING, static_cast<WPARAM>(GWL_EXSTYLE)},
                                      {WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE)}}));
  EXPECT_TRUE(platform::offscreen::NativeHints(hwnd).toolWindow);
  EXPECT_TRUE(platform::offscreen::NativeHints(hwnd).topmost);
}

TEST_F(CoreServicesTest, OffscreenScreenAndWorkAreaAreConfigurable) {
  // The first rectangle is the screen. The second is the work area, which here leaves a 30-pixel
  // strip at the top.
  platform::offscreen::SetScreen(RECT{0, 0, 1280, 720}, RECT{0, 30, 1280, 720});
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.top, 30);
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{100, 100, 200, 200});
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_EQ(info.rcMonitor.right, 1280);
  EXPECT_EQ(info.rcWork.top, 30);
  // At (5000, 5000) the window lies off the 1280 by 720 screen. DEFAULTTONULL then finds no
  // monitor, while DEFAULTTONEAREST still picks the only one.
  MoveWindow(hwnd, 5000, 5000, 10, 10, FALSE);
  EXPECT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_NE(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), nullptr);
}

TEST_F(CoreServicesTest, DisabledWindowsGetNoPointerInput) {
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  Pump();
  Log().clear();
  // EnableWindow returns whether the window was disabled before, so the first call gives FALSE and
  // re-enabling gives TRUE.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_EQ(GetFocus(), nullptr) << "disabling takes the focus away";
  platform::InputMouseButton(platform::MouseButton::Left, true, POINT{10, 10});
  platform::InputMouseButton(platform::MouseButton::Left, false, POINT{10, 10});
  Pump();
  // No message in the mouse range may reach a disabled window, neither the click nor any movement.
  for (const Recorded& r : Log()) EXPECT_FALSE(r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST);
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  EXPECT_FALSE(EnableWindow(nullptr, TRUE)) << "no window, no change";
}

}  // namespace

namespace {

// Tick count and the thread of the last tick, written by timer callbacks on their own thread and
// read by the test.
std::atomic<int> g_ticks{0};
std::atomic<std::thread::id> g_tickThread;
std::mutex g_insideLock;
std::condition_variable g_insideChanged;
// Guarded by g_insideLock and announced through g_insideChanged, so the test can wait until
// SlowTick is running.
bool g_insideCallback = false;

// Multimedia tests run in manual time and give real time back at the end.
struct ManualTime {
  ManualTime() { platform::offscreen::UseManualTime(true); }
  ~ManualTime() { platform::offscreen::UseManualTime(false); }
};

// Adds the user value given to timeSetEvent. The tests pass 1, so each tick counts once.
void CountTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  g_tickThread = std::this_thread::get_id();
  g_ticks += static_cast<int>(user);
}

// Raises the flag, wakes the waiter, then works for 40 ms before clearing it. A kill that returns
// while the flag is still set would show up in the test.
void SlowTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  {
    std::lock_guard<std::mutex> guard(g_insideLock);
    g_insideCallback = true;
  }
  g_insideChanged.notify_all();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // a callback with long work
  ++g_ticks;
  std::lock_guard<std::mutex> guard(g_insideLock);
  g_insideCallback = false;
}

// Kills its own timer from inside the callback after one tick.
void KillItself(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  ++g_ticks;
  timeKillEvent(id);
}

TEST(MultimediaTimerTest, PeriodicTimersTickOnTheirOwnThreadUntilKilled) {
  ManualTime manual;
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_GE(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  g_ticks = 0;
  // A period of 5 and an advance of 15 give ticks at 5, 10 and 15, so the count is 3.
  const UINT id = timeSetEvent(5, caps.wPeriodMin, &CountTick, 1, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  platform::offscreen::AdvanceTime(15);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_NE(g_tickThread.load(), std::this_thread::get_id());
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  platform::offscreen::AdvanceTime(30);
  EXPECT_EQ(g_ticks, 3) << "no tick after the kill returned";
  // A second kill of the same id is rejected as invalid.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
  EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
  // A delay of 0 and a null callback are both refused with id 0.
  EXPECT_EQ(timeSetEvent(0, 1, &CountTick, 1, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(5, 1, nullptr, 1, TIME_PERIODIC), 0u);
}

struct CallbackSpan {
  std::chrono::steady_clock::time_point start, end;
};
std::mutex g_spansLock;
std::vector<CallbackSpan> g_spans;

// Sleeps for workMs, then records when the callback started and ended.
void OverlongTick(UINT, UINT, DWORD_PTR workMs, DWORD_PTR, DWORD_PTR) {
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
  std::lock_guard<std::mutex> guard(g_spansLock);
  g_spans.push_back(CallbackSpan{start, std::chrono::steady_clock::now()});
}

// An animation that cannot keep up drops ticks: after a callback that outlasted its period the
// next comes a whole period after it ended, never back to back.
TEST(MultimediaTimerTest, ACallbackThatOutlastsItsPeriodIsFollowedByARestOfAPeriod) {
  constexpr UINT kPeriodMs = 10;
  // The work of 25 ms is longer than the 10 ms period, so every callback overruns.
  constexpr DWORD_PTR kWorkMs = 25;
  {
    std::lock_guard<std::mutex> guard(g_spansLock);
    g_spans.clear();
  }
  const UINT id = timeSetEvent(kPeriodMs, 1, &OverlongTick, kWorkMs, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // Runs in real time and polls every 20 ms until six spans exist.
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> guard(g_spansLock);
    if (g_spans.size() >= 6) break;
  }
  timeKillEvent(id);
  std::lock_guard<std::mutex> guard(g_spansLock);
  // Each gap between one end and the next start must be at least 10 ms. Overrun ticks are dropped,
  // not made up back to back.
  for (size_t i = 1; i < g_spans.size(); ++i) {
    EXPECT_GE(g_spans[i].start - g_spans[i - 1].end, std::chrono::milliseconds(kPeriodMs)) << "before tick " << i;
  }
}

TEST(MultimediaTimerTest, KillWaitsForARunningCallbackAndMayComeFromIt) {
  ManualTime manual;
  g_ticks = 0;
  const UINT slow = timeSetEvent(1, 1, &SlowTick, 0, TIME_PERIODIC);
  // AdvanceTime does not return until the 40 ms callback has finished, so it runs on its own
  // thread while this one kills the timer.
  std::thread advancer([] { platform::offscreen::AdvanceTime(1); });  // returns once the callback did
  {
    std::unique_lock<std::mutex> lk(g_insideLock);
    g_insideChanged.wait(lk, [] { return g_insideCallback; });
  }
  // Called while SlowTick is inside its work. The check below proves the kill waited for it to
  // finish.
  timeKillEvent(slow);
  {
    std::lock_guard<std::mutex> guard(g_insideLock);
    EXPECT_FALSE(g_insideCallback) << "the kill returned only after the callback";
  }
  advancer.join();
  g_ticks = 0;
  timeSetEvent(2, 1, &KillItself, 0, TIME_PERIODIC);
  // Twenty milliseconds at a 2 ms period would give ten ticks, but the callback kills itself after
  // the first.
  platform::offscreen::AdvanceTime(20);
  EXPECT_EQ(g_ticks, 1);
  g_ticks = 0;
  timeSetEvent(2, 1, &CountTick, 1, TIME_ONESHOT);
  platform::offscreen::AdvanceTime(20);
  EXPECT_EQ(g_ticks, 1) << "a one-shot timer fires once";
}

}  // namespace

namespace {

class WindowRegionTest : public WindowTest {};

TEST_F(WindowRegionTest, ARegionShapesTheWindowForInputAndTheDisplay) {
  HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{100, 100, 150, 150});
  // Region coordinates are relative to the window. The 20 by 20 rounding cuts off the pixel at the
  // window's origin.
  HRGN region = ::CreateRoundRectRgn(0, 0, 50, 50, 20, 20);
  ASSERT_TRUE(SetWindowRgn(hwnd, region, TRUE));
  EXPECT_EQ(platform::GetWindowRgnHandle(hwnd), region);
  EXPECT_EQ(WindowFromPoint(POINT{125, 125}), hwnd);
  // Screen (100, 100) is the window's top-left corner, which lies outside the rounded region.
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), nullptr) << "the cut corner lets the point through";
  const auto shape = platform::offscreen::NativeShape(hwnd);
  // A rounded outline reaches the native side as more than one element.
  EXPECT_GT(shape.size(), 1u);
  // A null region gives back the full rectangle. The corner hits the window again and the native
  // shape becomes empty.
  ASSERT_TRUE(SetWindowRgn(hwnd, nullptr, FALSE));
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), hwnd);
  EXPECT_TRUE(platform::offscreen::NativeShape(hwnd).empty());
}

}  // namespace

namespace {

class PublicPropertyTest : public WindowTest {};

TEST_F(PublicPropertyTest, APublishedPropertyIsFoundUntilWithdrawnAndWindowsEnumerate) {
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 10, 10});
  HWND child = CreateRecorder(WS_CHILD, RECT{0, 0, 5, 5}, hwnd);
  std::int64_t value = 0;
  EXPECT_FALSE(platform::FindPublishedWindowProperty(L"Velmora Quillon", &value));
  // A child window cannot publish. Only top-level windows may.
  EXPECT_FALSE(platform::PublishWindowProperty(child, L"Velmora Quillon", 5)) << "top-level windows only";
  ASSERT_TRUE(platform::PublishWindowProperty(hwnd, L"Velmora Quillon", 1234));
  ASSERT_TRUE(platform::FindPublishedWindowProperty(L"Velmora Quillon", &value));
  EXPECT_EQ(value, 1234);
  // Publishing the value 0 withdraws the property, so the lookup fails again.
  platform::PublishWindowProperty(hwnd, L"Velmora Quillon", 0);
  EXPECT_FALSE(platform::FindPublishedWindowProperty(L"Velmora Quillon", &value));
  std::vector<HWND> seen;
  // Collects every handle EnumWindows reports. The child must not appear, and only hwnd does.
  EnumWindows([](HWND h, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, std::vector<HWND>{hwnd}) << "top-level windows only";
}

}  // namespace
