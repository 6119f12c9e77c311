// The platform's "Edit" class on the offscreen backend: one character typed
// into a single-line edit box holding 120 characters, from the input entry
// point through WM_CHAR, the text model, EN_UPDATE and EN_CHANGE to the parent,
// the repaint (background, text, caret) and the presented pixels. Between
// iterations (untimed) the last character is selected, so each typed character
// replaces it and the box stays at 120 characters, scrolled to its end.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/backend.h"
#include "platform/core/edit_control.h"
#include "platform/core/input.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void BM_TypeIntoA120CharacterEdit(benchmark::State &state) {
  platform::InstallBackend(platform::CreateOffscreenBackend());
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = L"EditBenchHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, L"EditBenchHost", L"", WS_POPUP | WS_VISIBLE, 100, 100, 420, 60, nullptr, nullptr,
                              nullptr, nullptr);
  std::wstring text;
  for (int i = 0; i < 120; ++i) text += static_cast<wchar_t>(L'a' + i % 26);
  HWND edit = CreateWindowExW(0, L"Edit", text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 18, 400, 24, host,
                              nullptr, nullptr, nullptr);
  SendMessageW(edit, EM_LIMITTEXT, 120, 0);
  SetFocus(edit);
  Pump();
  const int presentsBefore = platform::offscreen::PresentCount(host);
  wchar_t next = L'A';
  for (auto _ : state) {
    state.PauseTiming();
    SendMessageW(edit, EM_SETSEL, 119, 120);
    Pump();
    state.ResumeTiming();
    platform::InputChar(next);
    Pump();
    next = next == L'Z' ? L'A' : static_cast<wchar_t>(next + 1);
  }
  state.counters["length"] = static_cast<double>(GetWindowTextLengthW(edit));
  state.counters["presents/iteration"] = static_cast<double>(platform::offscreen::PresentCount(host) - presentsBefore) /
                                         static_cast<double>(state.iterations());
  DestroyWindow(host);
}
BENCHMARK(BM_TypeIntoA120CharacterEdit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
