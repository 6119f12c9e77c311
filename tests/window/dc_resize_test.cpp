// Device contexts of a window stay safe to draw through while the window is resized: a DC keeps
// the pixels it was opened on. What is drawn through it after the resize lands in those old
// pixels, which the window no longer shows; the resize invalidated the whole window, so the next
// paint draws the new size.
#include <functional>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface_dc.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/window_test_support.h"

using namespace window_test;

namespace {

class DcResizeTest : public WindowTest {};

constexpr std::uint32_t kRed = 0x00FF0000u;  // what GDI writes for RGB(255, 0, 0): alpha 0
constexpr std::uint32_t kBlue = 0x000000FFu;

void Fill(HDC dc, RECT r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  EXPECT_NE(::FillRect(dc, &r, brush), 0);
  ::DeleteObject(brush);
}

// The window's current backing pixel, read through a fresh DC.
std::uint32_t BackingPixel(HWND hwnd, int x, int y, int* width = nullptr) {
  HDC dc = GetDC(hwnd);
  platform::Bitmap* pixels = platform::GetDCSurface(dc);
  std::uint32_t p = pixels ? pixels->PixelAt(x, y) : 0xDEADBEEFu;
  if (width) *width = pixels ? pixels->width() : 0;
  ReleaseDC(hwnd, dc);
  return p;
}

struct Resize {
  const char* how;
  std::function<BOOL(HWND)> run;
};

const Resize kResizes[] = {
    {"SetWindowPos",
     [](HWND h) { return SetWindowPos(h, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }},
    {"MoveWindow", [](HWND h) { return MoveWindow(h, 5, 5, 80, 60, TRUE); }},
};

TEST_F(DcResizeTest, GetDcDrawsSafelyAcrossAResizeAndItsLaterDrawingIsNotShown) {
  for (const Resize& resize : kResizes) {
    SCOPED_TRACE(resize.how);
    HWND hwnd = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 30});
    Pump();
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    Fill(dc, RECT{0, 0, 40, 30}, RGB(255, 0, 0));
    ASSERT_TRUE(resize.run(hwnd));

    // Still the 40 x 30 pixels it was opened on, alive and drawable.
    EXPECT_EQ(::GetDeviceCaps(dc, HORZRES), 40);
    EXPECT_EQ(::GetDeviceCaps(dc, VERTRES), 30);
    Fill(dc, RECT{0, 0, 40, 30}, RGB(0, 0, 255));
    EXPECT_EQ(platform::GetDCSurface(dc)->PixelAt(39, 29), kBlue);
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);

    // The window's new pixels kept what was there before the resize, not the later drawing.
    int width = 0;
    EXPECT_EQ(BackingPixel(hwnd, 10, 10, &width), kRed);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(BackingPixel(hwnd, 60, 50), 0u) << "the grown part starts empty";
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.right, 80);
    EXPECT_EQ(update.bottom, 60);
    DestroyWindow(hwnd);
  }
}

// A window procedure that resizes its window in the middle of its own paint and goes on drawing.
int g_paints = 0;
std::uint32_t g_pixelAfterResize = 0;
int g_widthAfterResize = 0;

LRESULT ResizingPaintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
  ++g_paints;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (g_paints == 1) {
    Fill(dc, RECT{0, 0, 50, 40}, RGB(255, 0, 0));
    MoveWindow(hwnd, 0, 0, 100, 70, TRUE);
    Fill(dc, RECT{0, 0, 100, 70}, RGB(0, 0, 255));  // only the old 50 x 40 pixels exist here
    g_pixelAfterResize = platform::GetDCSurface(dc)->PixelAt(49, 39);
    g_widthAfterResize = ::GetDeviceCaps(dc, HORZRES);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

TEST_F(DcResizeTest, ResizeInsidePaintKeepsThePaintDcOnItsOldPixels) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ResizingPaintProc;
  wc.lpszClassName = L"ResizingPaintWindow";
  RegisterClassW(&wc);
  g_paints = 0;
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  Pump();
  ASSERT_GE(g_paints, 1);
  EXPECT_EQ(g_widthAfterResize, 50);
  EXPECT_EQ(g_pixelAfterResize, kBlue);
  // The window shows the new size holding what was painted before the resize.
  int width = 0;
  EXPECT_EQ(BackingPixel(hwnd, 49, 39, &width), kRed);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 49, 39) & 0x00FFFFFFu, kRed);
  DestroyWindow(hwnd);
}

}  // namespace
