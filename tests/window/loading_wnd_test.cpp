// The loading window on the offscreen backend with the program's own pictures: its frames
// advance as the clock moves (two 18 ms ticks a frame) and each shown frame is the GIF's, read
// back from the presented pixels; the close button tells the parent and leaves the window open.
#include "toolkit/controls/loading_wnd.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdiplus.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/dialog_test_support.h"
#include "tests/window/window_test_support.h"
#include "toolkit/core/manager.h"
#include "toolkit/window/mwindow.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 260;

class LoadingWndTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::clock::UseManualTime(true);
    parent_ = window_test::CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600});
    window_test::Pump();
  }
  HWND Open() {
    HWND hwnd = loading_.CreateDlg(parent_, CRect(200, 150, 200 + kWidth, 150 + kHeight));
    window_test::Pump();
    window_test::Log().clear();
    return hwnd;
  }
  // One frame time: two timer ticks, each handled before the next is due.
  static void FrameTime() {
    for (int tick = 0; tick < 2; ++tick) {
      platform::clock::Advance(Zelvo::LoadingWnd::kAnimationPeriodMs);
      window_test::Pump();
    }
  }
  // The GIF's frame `index` as decoded, straight from the skin folder.
  std::uint32_t GifPixel(int index, int x, int y) {
    if (!gif_) gif_.reset(Gdiplus::Bitmap::FromFile((Zelvo::GetSkinFolder() + L"loading/loading.gif").GetString()));
    gif_->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(index));
    Gdiplus::Color colour;
    gif_->GetPixel(x, y, &colour);
    return colour.GetValue();
  }
  // The animation's pixel (x, y) as the window shows it (straight ARGB).
  std::uint32_t ShownAnimationPixel(HWND hwnd, int x, int y) {
    const std::uint32_t p =
        platform::offscreen::PresentedPixel(hwnd, (kWidth - Zelvo::LoadingWnd::kAnimationWidth) / 2 + x,
                                            (kHeight - Zelvo::LoadingWnd::kAnimationHeight) / 2 + y);
    return p;
  }
  // A frame shown matches the GIF's frame where the GIF is opaque.
  ::testing::AssertionResult ShowsFrame(HWND hwnd, int index) {
    int compared = 0;
    for (int y = 0; y < Zelvo::LoadingWnd::kAnimationHeight; y += 3) {
      for (int x = 0; x < Zelvo::LoadingWnd::kAnimationWidth; x += 3) {
        const std::uint32_t want = GifPixel(index, x, y);
        if ((want >> 24) != 0xFF) continue;
        ++compared;
        const std::uint32_t got = ShownAnimationPixel(hwnd, x, y);
        for (int shift = 0; shift < 24; shift += 8) {
          if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 2) {
            return ::testing::AssertionFailure()
                   << "frame " << index << " at " << x << "," << y << ": got " << std::hex << got << " want " << want;
          }
        }
      }
    }
    if (compared < 20) return ::testing::AssertionFailure() << "too few opaque pixels in frame " << index;
    return ::testing::AssertionSuccess();
  }

  HWND parent_ = nullptr;
  Zelvo::LoadingWnd loading_;
  std::unique_ptr<Gdiplus::Bitmap> gif_;
};

TEST_F(LoadingWndTest, FramesAdvanceEveryTwoTicksAndCycle) {
  HWND hwnd = Open();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(loading_.GetFrameCount(), 12);
  EXPECT_TRUE(platform::offscreen::NativeHints(hwnd).layered) << "shown with per-pixel alpha";
  EXPECT_TRUE(ShowsFrame(hwnd, 0));
  // The frames of two consecutive steps differ, so a frame that did not change would show.
  EXPECT_FALSE(ShowsFrame(hwnd, 1));
  for (int step = 1; step <= 14; ++step) {
    FrameTime();
    const int expected = step % 12;
    ASSERT_EQ(loading_.GetCurrentFrame(), expected) << "after " << step << " frame times";
    ASSERT_TRUE(ShowsFrame(hwnd, expected));
  }
  // Outside the pictures the panel is white at alpha 240 (premultiplied).
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 20, kHeight - 12), 0xF0F0F0F0u);
}

TEST_F(LoadingWndTest, TheCloseButtonTellsTheParentAndCloseRequestsAreIgnored) {
  HWND hwnd = Open();
  const CRect close = loading_.GetCloseRect();
  EXPECT_EQ(close, CRect(kWidth - 39, 10, kWidth - 39 + 24, 34));
  const CPoint centre = close.CenterPoint();
  dialog_test::MoveTo(hwnd, centre.x, centre.y);
  EXPECT_EQ(loading_.GetCloseState(), 1);
  dialog_test::Press(hwnd, centre.x, centre.y);
  EXPECT_EQ(loading_.GetCloseState(), 2);
  dialog_test::Release(hwnd, centre.x, centre.y);
  int told = 0;
  for (const window_test::Recorded& r : window_test::Log()) {
    if (r.hwnd == parent_ && r.message == Zelvo::WM_LOADING_CLOSE) ++told;
  }
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(::IsWindow(hwnd)) << "closing is the owner's business";
  // The shown button takes the hover slice at the next step: its middle is the hover blue.
  FrameTime();
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, close.left + 4, close.top + 12) & 0x00FFFFFFu, 0x3FA9F5u);
  ::PostMessageW(hwnd, Zelvo::WM_USERCLOSEWINDOW, IDOK, 0);
  window_test::Pump();
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_TRUE(loading_.IsRunning());
  ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(hwnd)) << "WM_CLOSE stops it and the default handling destroys it";
  EXPECT_FALSE(loading_.IsRunning());
}

}  // namespace
