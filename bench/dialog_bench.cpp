// A skinned dialog on the offscreen backend: a full repaint of a 500 × 350 layered dialog up to the
// presented pixels, a hover change on one image button (its repaint and present), and one mouse
// move routed over a dialog of 100 controls, from the platform's input entry point and through the
// paint manager alone. The skin images are written for the run into a folder of the skin folder and
// removed afterwards.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "platform/base/cstring.h"
#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "toolkit/controls/mpicture.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/core/mcontrol_font.h"
#include "toolkit/window/mdialog.h"

namespace {

// Opaque straight colours of the fixtures (0xAARRGGBB); presented pixels are premultiplied, which
// leaves opaque colours as they are.
constexpr std::uint32_t kPictureColours[3] = {0xFF2060C0u, 0xFF20A040u, 0xFFC08020u};
constexpr std::uint32_t kButtonSlices[4] = {0xFF404040u, 0xFF30B0F0u, 0xFF1070A0u, 0xFF808080u};

// The background: a gradient, so a misplaced draw shows in the sampled pixel.
std::uint32_t BackColour(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(x * 255 / 500) << 16 |
         static_cast<std::uint32_t>(y * 255 / 350) << 8 | 0x60u;
}

// Writes an opaque PNG whose pixel (x, y) is colourAt(x, y).
void WritePng(const std::filesystem::path &file, int width, int height,
              const std::function<std::uint32_t(int, int)> &colourAt) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  unsigned char *data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<std::uint32_t *>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) row[x] = colourAt(x, y) | 0xFF000000u;
  }
  cairo_surface_mark_dirty(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "dialog_bench: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

// The run's skin images, in a folder of the skin folder named after this process.
struct Skins {
  Skins()
      : prefix("bench-" + std::to_string(getpid()) + "/"),
        folder(std::filesystem::path(platform::ToUtf8(Zelvo::GetSkinFolder().str())) / prefix) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WritePng(folder / "img_back.png", 500, 350, BackColour);
    const int pictureSizes[3][2] = {{120, 90}, {64, 64}, {200, 40}};
    for (int i = 0; i < 3; ++i) {
      WritePng(folder / ("img_picture" + std::to_string(i) + ".png"), pictureSizes[i][0], pictureSizes[i][1],
               [i](int, int) { return kPictureColours[i]; });
    }
    WritePng(folder / "img_button.png", 4 * 80, 30, [](int x, int) { return kButtonSlices[x / 80]; });
  }
  ~Skins() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  Skins(const Skins &) = delete;
  Skins &operator=(const Skins &) = delete;
  std::wstring Name(const std::string &file) const { return platform::FromUtf8(prefix + file); }

  std::string prefix;
  std::filesystem::path folder;
};

Skins *skins = nullptr;

class BenchDialog : public Zelvo::MDialog {
 public:
  ~BenchDialog() override {
    if (IsLive()) ::DestroyWindow(m_hWnd);
  }
  void InitUI(CRect client) override {
    if (build) build(*this, client);
  }
  std::function<void(BenchDialog &, CRect)> build;
};

// Dispatches what is queued the way the modal loop does (the dialog's filter first).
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

// A shown, active, layered 500 × 350 window at (100, 100) whose controls `build` makes; the first
// paint is done when it returns.
HWND Show(BenchDialog &dialog) {
  dialog.SetLayeredWindow(TRUE);
  HWND hwnd = dialog.Create(nullptr, L"Bench", WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, CRect(100, 100, 600, 450));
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

bool SamePixel(HWND hwnd, int x, int y, std::uint32_t want, benchmark::State &state, const char *what) {
  const std::uint32_t got = platform::offscreen::PresentedPixel(hwnd, x, y);
  if (got == want) return true;
  char message[160];
  std::snprintf(message, sizeof message, "%s: presented pixel (%d, %d) is %08X, not %08X", what, x, y, got, want);
  state.SkipWithError(message);
  return false;
}

// The skinned dialog: background, three pictures, two image buttons, two texts.
const CRect kPictures[3] = {CRect(20, 60, 140, 150), CRect(170, 60, 234, 124), CRect(260, 60, 460, 100)};
const CRect kButtons[2] = {CRect(280, 290, 360, 320), CRect(380, 290, 460, 320)};
const CRect kTexts[2] = {CRect(20, 16, 300, 40), CRect(20, 180, 460, 260)};
constexpr int kEmptyX = 200;  // a spot of the background that no control covers
constexpr int kEmptyY = 300;

void BuildSkinnedDialog(BenchDialog &dialog, CRect) {
  dialog.LoadBKImage(CString(skins->Name("img_back.png").c_str()));
  for (int i = 0; i < 3; ++i) {
    auto *picture =
        dynamic_cast<Zelvo::MPicture *>(dialog.CreateArea(L"MPicture", 10 + i, kPictures[i], nullptr, TRUE, TRUE));
    if (picture) picture->SetImage(skins->Name("img_picture" + std::to_string(i) + ".png").c_str(), 1);
  }
  for (int i = 0; i < 2; ++i) {
    auto *button = dynamic_cast<Zelvo::MControlFont *>(
        dialog.CreateControl(L"CImageButton", 20 + i, kButtons[i], L"", TRUE, TRUE));
    if (button) button->SetImage(skins->Name("img_button.png").c_str(), 4);
  }
  auto *title = dynamic_cast<Zelvo::MText *>(dialog.CreateArea(L"MText", 30, kTexts[0], L"Cooler display", TRUE, TRUE));
  auto *body = dynamic_cast<Zelvo::MText *>(dialog.CreateArea(L"MText", 31, kTexts[1],
                                                              L"The display shows the CPU temperature in degrees "
                                                              L"Celsius; choose the GPU or Fahrenheit "
                                                              L"with the pictures above, and switch the light off "
                                                              L"with the button below.",
                                                              TRUE, TRUE));
  if (body) {
    body->EnableMultiLine(TRUE);
    body->EnableVCenter(TRUE);
  }
  (void)title;
}

bool HasSkinnedControls(BenchDialog &dialog, benchmark::State &state) {
  for (UINT id : {10u, 11u, 12u, 20u, 21u, 30u, 31u}) {
    if (dialog.GetControl(id) == nullptr) {
      state.SkipWithError(("control " + std::to_string(id) + " was not made").c_str());
      return false;
    }
  }
  return true;
}

// Invalidates the whole window and lets it paint: background, controls, alpha repair and the
// layered present.
void BM_Dialog_FullRepaint_Layered500x350(benchmark::State &state) {
  BenchDialog dialog;
  dialog.build = BuildSkinnedDialog;
  HWND hwnd = Show(dialog);
  if (!HasSkinnedControls(dialog, state)) return;
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
  // The pictures, a button's normal slice and the background reached the presented pixels.
  for (int i = 0; i < 3; ++i) {
    if (!SamePixel(hwnd, kPictures[i].left + 5, kPictures[i].top + 5, kPictureColours[i], state, "picture")) return;
  }
  if (!SamePixel(hwnd, kButtons[0].left + 40, kButtons[0].top + 15, kButtonSlices[0], state, "button")) return;
  if (!SamePixel(hwnd, 499, 349, BackColour(499, 349), state, "background")) return;
  const int presentsBefore = platform::offscreen::PresentCount(hwnd);
  for (auto _ : state) {
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
  }
  if (platform::offscreen::PresentCount(hwnd) - presentsBefore != static_cast<int>(state.iterations())) {
    state.SkipWithError("not every repaint was presented");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dialog_FullRepaint_Layered500x350)->Unit(benchmark::kMicrosecond);

// The pointer moves onto the first button and off it again through the input entry point; each
// iteration is one hover change with its routing, repaint and present.
void BM_Dialog_HoverChange_ImageButton(benchmark::State &state) {
  BenchDialog dialog;
  dialog.build = BuildSkinnedDialog;
  HWND hwnd = Show(dialog);
  if (!HasSkinnedControls(dialog, state)) return;
  const CRect button = kButtons[0];
  const POINT on = Screen(hwnd, button.left + 40, button.top + 15);
  const POINT off = Screen(hwnd, kEmptyX, kEmptyY);
  platform::InputMouseMove(off);
  Pump(dialog);
  platform::InputMouseMove(on);
  Pump(dialog);
  if (!SamePixel(hwnd, button.left + 40, button.top + 15, kButtonSlices[1], state, "hovered button")) return;
  platform::InputMouseMove(off);
  Pump(dialog);
  if (!SamePixel(hwnd, button.left + 40, button.top + 15, kButtonSlices[0], state, "left button")) return;
  const int presentsBefore = platform::offscreen::PresentCount(hwnd);
  bool onButton = false;
  for (auto _ : state) {
    onButton = !onButton;
    platform::InputMouseMove(onButton ? on : off);
    Pump(dialog);
  }
  if (platform::offscreen::PresentCount(hwnd) - presentsBefore != static_cast<int>(state.iterations())) {
    state.SkipWithError("not every hover change was presented");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dialog_HoverChange_ImageButton)->Unit(benchmark::kMicrosecond);

// 100 image buttons in a 10 × 10 grid over the 500 × 350 client, with gaps between them.
CRect GridCell(int i) {
  const int column = i % 10;
  const int row = i / 10;
  return CRect(column * 50 + 5, row * 35 + 5, column * 50 + 45, row * 35 + 30);
}

void BuildHundredControls(BenchDialog &dialog, CRect) {
  for (int i = 0; i < 100; ++i) {
    auto *button = dynamic_cast<Zelvo::MControlFont *>(
        dialog.CreateControl(L"CImageButton", 100 + i, GridCell(i), L"", TRUE, TRUE));
    if (button) button->SetImage(skins->Name("img_button.png").c_str(), 4);
  }
}

// Where the routing benchmarks move the pointer: between two spots of a gap (every control is
// offered the move and none is under it), or between two spots inside one button (the hover control
// keeps the move).
struct RouteCase {
  CPoint a;
  CPoint b;
  int hoverId;  // the paint manager's hover control after the moves (0: none)
};
const RouteCase kInGap{CPoint(47, 100), CPoint(48, 101), 0};
const RouteCase kInsideButton{CPoint(260, 180), CPoint(261, 181), 100 + 5 * 10 + 5};

bool PrepareRouting(BenchDialog &dialog, HWND hwnd, const RouteCase &route, benchmark::State &state) {
  if (dialog.GetControls()->size() != 100) {
    state.SkipWithError("the dialog does not hold 100 controls");
    return false;
  }
  // Onto a button first, so that the moves below also show the routing clears the hover.
  platform::InputMouseMove(Screen(hwnd, GridCell(0).left + 2, GridCell(0).top + 2));
  Pump(dialog);
  platform::InputMouseMove(Screen(hwnd, route.a.x, route.a.y));
  Pump(dialog);
  platform::InputMouseMove(Screen(hwnd, route.b.x, route.b.y));
  Pump(dialog);
  Zelvo::MControl *hover = dialog.GetPaintManager().GetHoverControl();
  const int hoverId = hover ? static_cast<int>(hover->GetControlID()) : 0;
  if (hoverId != route.hoverId) {
    state.SkipWithError(
        ("hover control is " + std::to_string(hoverId) + ", not " + std::to_string(route.hoverId)).c_str());
    return false;
  }
  return true;
}

// One move from the platform's input entry point (hit test, cursor, WM_MOUSEMOVE) through the
// dialog's dispatch and the paint manager's routing. Nothing is repainted.
void BM_Dialog_MouseMove_Input_100Controls(benchmark::State &state, RouteCase route) {
  BenchDialog dialog;
  dialog.build = BuildHundredControls;
  HWND hwnd = Show(dialog);
  if (!PrepareRouting(dialog, hwnd, route, state)) return;
  const POINT a = Screen(hwnd, route.a.x, route.a.y);
  const POINT b = Screen(hwnd, route.b.x, route.b.y);
  const int presentsBefore = platform::offscreen::PresentCount(hwnd);
  bool atA = false;
  for (auto _ : state) {
    atA = !atA;
    platform::InputMouseMove(atA ? a : b);
    Pump(dialog);
  }
  if (platform::offscreen::PresentCount(hwnd) != presentsBefore) state.SkipWithError("a move caused a repaint");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Dialog_MouseMove_Input_100Controls, InGap, kInGap)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Dialog_MouseMove_Input_100Controls, InsideButton, kInsideButton)->Unit(benchmark::kMicrosecond);

// The paint manager's routing of WM_MOUSEMOVE alone: the raw-message offer to every control, then
// hover finding.
void BM_Dialog_MouseMove_PaintManager_100Controls(benchmark::State &state, RouteCase route) {
  BenchDialog dialog;
  dialog.build = BuildHundredControls;
  HWND hwnd = Show(dialog);
  if (!PrepareRouting(dialog, hwnd, route, state)) return;
  Zelvo::PaintManager &manager = dialog.GetPaintManager();
  const LPARAM a = MAKELPARAM(route.a.x, route.a.y);
  const LPARAM b = MAKELPARAM(route.b.x, route.b.y);
  bool atA = false;
  for (auto _ : state) {
    atA = !atA;
    benchmark::DoNotOptimize(manager.OnWindowMessage(WM_MOUSEMOVE, 0, atA ? a : b));
  }
  Zelvo::MControl *hover = manager.GetHoverControl();
  if ((hover ? static_cast<int>(hover->GetControlID()) : 0) != route.hoverId)
    state.SkipWithError("hover control changed");
  Pump(dialog);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Dialog_MouseMove_PaintManager_100Controls, InGap, kInGap)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Dialog_MouseMove_PaintManager_100Controls, InsideButton, kInsideButton)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  // Always the in-memory display, whatever this machine has.
  setenv("VQ_BACKEND", "offscreen", 1);
  platform::InstallBackend(platform::CreateOffscreenBackend());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Skins fixtures;
  skins = &fixtures;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  skins = nullptr;
  return 0;
}
