// Round trips through the windowing core's message queue on the offscreen backend: a posted
// message taken and dispatched (goal: under 1 µs), a send on the same thread, and a send to a
// window of another thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/core/backend.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"

namespace {

// The running sum is static and thread_local, so each thread keeps its own total. The cross-thread
// benchmark adds into the receiver thread's total. The value returned for WM_APP is that total,
// which is what SendMessageW hands back to the sender.
LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static thread_local std::uint64_t sum = 0;
  if (msg == WM_APP) {
    sum += wParam;
    return static_cast<LRESULT>(sum);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The lambda runs once per process, through function-local static initialisation. On that first
// call it installs the offscreen backend and registers the class. Every call after that only
// creates a new 10 × 10 popup window on the calling thread.
HWND CreateTarget() {
  static bool once = [] {
    platform::InstallBackend(platform::CreateOffscreenBackend());
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CountingProc;
    wc.lpszClassName = L"BenchTarget";
    RegisterClassW(&wc);
    return true;
  }();
  (void)once;
  return CreateWindowExW(0, L"BenchTarget", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Each iteration queues one message and then takes it straight back. The queue never holds more
// than that one message.
void BM_PostGetDispatch(benchmark::State& state) {
  HWND hwnd = CreateTarget();
  MSG msg;
  WPARAM i = 0;
  for (auto _ : state) {
    PostMessageW(hwnd, WM_APP, ++i, 0);
    GetMessageW(&msg, nullptr, 0, 0);
    benchmark::DoNotOptimize(DispatchMessageW(&msg));
  }
  DestroyWindow(hwnd);
}
BENCHMARK(BM_PostGetDispatch);

void BM_SendSameThread(benchmark::State& state) {
  HWND hwnd = CreateTarget();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(hwnd, WM_APP, ++i, 0));
  DestroyWindow(hwnd);
}
BENCHMARK(BM_SendSameThread);

// Only the receiver thread creates and pumps the window, so every SendMessageW from the benchmark
// thread must be handed across to it. UseRealTime is set because that work runs on the other
// thread.
void BM_SendAcrossThreads(benchmark::State& state) {
  std::atomic<HWND> target{nullptr};
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    target = CreateTarget();
    MSG msg;
    while (!stop) {
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
      DispatchMessageW(&msg);
    }
    DestroyWindow(target);
  });
  while (!target) std::this_thread::yield();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(target, WM_APP, ++i, 0));
  stop = true;
  // The posted WM_NULL wakes a receiver blocked in GetMessageW, so its loop sees stop and ends
  // before the join.
  PostMessageW(target, WM_NULL, 0, 0);
  receiver.join();
}
BENCHMARK(BM_SendAcrossThreads)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
