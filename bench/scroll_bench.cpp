// A container of 1,000 rows (texts on alternating backgrounds) in a dialog on the offscreen
// backend, scrolled by one wheel step: through the paint manager alone (routing, the bar's move,
// the repaint request), and from the platform's input entry point up to the presented pixels of
// the repainted container, in a plain and in a layered window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "toolkit/controls/mscroll.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/mpanel.h"
#include "toolkit/window/mdialog.h"

namespace {

constexpr int kRows = 1000;
constexpr int kRowHeight = 20;
const CRect kPanel(20, 20, 320, 220);  // 300 × 200: ten rows show
constexpr std::uint32_t kEven = 0xFF1C2838u;
constexpr std::uint32_t kOdd = 0xFF3A5070u;

class BenchDialog : public Zelvo::MDialog {
 public:
  ~BenchDialog() override {
    if (IsLive()) ::DestroyWindow(m_hWnd);
  }
  void InitUI(CRect) override {
    SetLayeredWindow(layered);
    panel = new Zelvo::MPanel(this, 50, kPanel, TRUE);
    GetPaintManager().AdoptControl(1, panel);
    for (int i = 0; i < kRows; ++i) {
      const int top = kPanel.top + i * kRowHeight;
      const std::wstring text = L"Row " + std::to_wstring(i + 1) + L"   " + std::to_wstring(30 + i % 40) + L" \u00b0C";
      auto *row = static_cast<Zelvo::MText *>(panel->CreateControl(
          L"MText", 100 + i, CRect(kPanel.left, top, kPanel.right, top + kRowHeight), text.c_str(), TRUE, 0));
      row->EnableTextBack(TRUE, Gdiplus::Color(i % 2 == 0 ? kEven : kOdd));
    }
    // Positions are pixels of offset; one wheel step is one row.
    panel->GetScrollVertical()->SetScrollInfo(kRows * kRowHeight - kPanel.Height(), 0, 0, kRowHeight);
    panel->SetVirtualHeight(kRows * kRowHeight);
  }
  BOOL layered = FALSE;
  Zelvo::MPanel *panel = nullptr;
};

void Pump(Zelvo::MDialog &dialog) {
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    if (!dialog.PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

HWND Show(BenchDialog &dialog) {
  HWND hwnd = dialog.Create(nullptr, L"Bench", WS_POPUP | WS_VISIBLE, dialog.layered ? WS_EX_LAYERED : 0,
                            CRect(100, 100, 440, 340));
  ::SetActiveWindow(hwnd);
  ::SetFocus(hwnd);
  Pump(dialog);
  return hwnd;
}

POINT Screen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(hwnd, &p);
  return p;
}

int Position(BenchDialog &dialog) { return dialog.panel->GetScrollVertical()->GetScrollCurrentPos(); }

// A wheel step down shows the next row where the first was: the sampled spot changes colour.
bool ScrollsAndShows(BenchDialog &dialog, HWND hwnd, benchmark::State &state) {
  const std::uint32_t before = platform::offscreen::PresentedPixel(hwnd, 300, 25);
  platform::InputMouseWheel(-120, Screen(hwnd, 150, 100));
  Pump(dialog);
  const std::uint32_t after = platform::offscreen::PresentedPixel(hwnd, 300, 25);
  if (Position(dialog) != kRowHeight || before != kEven || after != kOdd) {
    char message[160];
    std::snprintf(message, sizeof message, "wheel step: position %d, pixel %08X then %08X", Position(dialog), before,
                  after);
    state.SkipWithError(message);
    return false;
  }
  return true;
}

// The routing of one WM_MOUSEWHEEL by the paint manager: hover control, the container's wheel,
// the bar's row, the repaint request over 1,000 children. Nothing is painted.
void BM_Scroll_WheelStep_PaintManager_1000Rows(benchmark::State &state) {
  BenchDialog dialog;
  HWND hwnd = Show(dialog);
  platform::InputMouseMove(Screen(hwnd, 150, 100));
  Pump(dialog);
  if (!ScrollsAndShows(dialog, hwnd, state)) return;
  Zelvo::PaintManager &manager = dialog.GetPaintManager();
  const POINT at = Screen(hwnd, 150, 100);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  bool down = false;
  for (auto _ : state) {
    down = !down;  // down one row, up one row: every step moves
    benchmark::DoNotOptimize(manager.OnWindowMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, down ? -120 : 120), where));
  }
  Pump(dialog);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Scroll_WheelStep_PaintManager_1000Rows)->Unit(benchmark::kMicrosecond);

// One wheel step from the platform's input entry point, with the repaint it causes presented.
void BM_Scroll_WheelStep_Input_Repaint_1000Rows(benchmark::State &state, BOOL layered) {
  BenchDialog dialog;
  dialog.layered = layered;
  HWND hwnd = Show(dialog);
  platform::InputMouseMove(Screen(hwnd, 150, 100));
  Pump(dialog);
  if (!ScrollsAndShows(dialog, hwnd, state)) return;
  const POINT at = Screen(hwnd, 150, 100);
  const int presentsBefore = platform::offscreen::PresentCount(hwnd);
  bool down = false;
  for (auto _ : state) {
    down = !down;
    platform::InputMouseWheel(down ? -120 : 120, at);
    Pump(dialog);
  }
  // A plain window may present its repaint in more than one piece.
  if (platform::offscreen::PresentCount(hwnd) - presentsBefore < static_cast<int>(state.iterations())) {
    state.SkipWithError("not every step was presented");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Scroll_WheelStep_Input_Repaint_1000Rows, Plain, FALSE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Scroll_WheelStep_Input_Repaint_1000Rows, Layered, TRUE)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  // Always the in-memory display, whatever this machine has.
  setenv("VQ_BACKEND", "offscreen", 1);
  platform::InstallBackend(platform::CreateOffscreenBackend());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
