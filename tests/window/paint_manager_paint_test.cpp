// Painting of the paint manager on the offscreen backend, read back from the presented pixels:
// the plain background, the alpha repair of GDI drawing on layered windows, background modes,
// the hover marker, and the repaint rules.
#include <filesystem>

#include <unistd.h>

#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "platform/system/module.h"
#include "tests/window/dialog_test_support.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"

using namespace dialog_test;

namespace {

// Shared fixture for the paint tests: each test builds a TestDialog, shows it, and reads pixels
// back through PixelAfterPaint, which paints synchronously before reading.
class PaintTest : public window_test::WindowTest {
 protected:
  void TearDown() override {
    // Recorded control events are cleared before the base teardown so they do not carry over into
    // the next test's expectations.
    Events().clear();
    WindowTest::TearDown();
  }
  // Paints whatever is invalid and returns the presented pixel (premultiplied 0xAARRGGBB).
  static std::uint32_t PixelAfterPaint(TestDialog& dialog, int x, int y) {
    ::UpdateWindow(dialog.GetSafeHwnd());
    // The pending paint is flushed first; pumping the dialog's queue then lets anything queued by
    // it run before the pixel is read.
    PumpModal(dialog);
    return platform::offscreen::PresentedPixel(dialog.GetSafeHwnd(), x, y);
  }
};

// The shift selects one byte of the 0xAARRGGBB pixel: 24 alpha, 16 red, 8 green, 0 blue; for
// 0xFF302010 a shift of 16 gives 0x30.
int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

TEST_F(PaintTest, LayeredWindowWithoutImageShowsAOnePixelBorderAtAlmostFullAlpha) {
  TestDialog dialog;
  dialog.build = [](TestDialog& d, CRect) { d.SetLayered(TRUE); };
  CreateShown(dialog);
  struct Spot {
    int x, y, grey;
  };
  // The corners and the top edge lie on the one-pixel border (grey 100); (1,1) and the centre lie
  // inside it (grey 200).
  for (Spot s : {Spot{0, 0, 100}, Spot{299, 199, 100}, Spot{150, 0, 100}, Spot{1, 1, 200}, Spot{150, 100, 200}}) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    const std::uint32_t pixel = PixelAfterPaint(dialog, s.x, s.y);
    EXPECT_EQ(Channel(pixel, 24), 0xFE);
    // Premultiplied by alpha 0xFE with integer division: 100 * 254 / 255 = 99 and 200 * 254 / 255
    // = 199, so the tolerance of 1 absorbs rounding.
    const int premultiplied = s.grey * 0xFE / 255;
    for (int shift : {16, 8, 0}) EXPECT_NEAR(Channel(pixel, shift), premultiplied, 1);
  }
  EXPECT_TRUE(platform::offscreen::NativeHints(dialog.GetSafeHwnd()).layered);
  EXPECT_TRUE(::GetWindowLongW(dialog.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(PaintTest, GdiDrawingOnALayeredWindowIsOpaqueUnlessItIsPureBlack) {
  struct Case {
    COLORREF colour;
    std::uint32_t presented;
  };
  // COLORREF is 0x00BBGGRR and the presented pixel 0xAARRGGBB, so the channels swap: 0x00102030
  // gives red 0x30, green 0x20, blue 0x10, that is 0xFF302010.
  const Case cases[] = {
      {0x000000FF, 0xFFFF0000u},  // red: GDI left alpha 0, the repair makes it opaque
      {0x00102030, 0xFF302010u},
      {0x00000000, 0x00000000u},  // pure black with alpha 0 stays fully transparent
  };
  for (const Case& c : cases) {
    TestDialog dialog;
    dialog.build = [&](TestDialog& d, CRect) {
      d.SetLayered(TRUE);
      d.Add(0, "fill", 1, CRect(10, 10, 60, 40), c.colour);
    };
    CreateShown(dialog);
    EXPECT_EQ(PixelAfterPaint(dialog, 20, 20), c.presented) << std::hex << c.colour;
    // Outside the filled rectangle the plain layered background keeps its 0xFE alpha.
    EXPECT_EQ(Channel(PixelAfterPaint(dialog, 100, 100), 24), 0xFE) << "outside the control";
  }
}

TEST_F(PaintTest, AnOrdinaryWindowGetsTheBackgroundAndItsControlsCopied) {
  TestDialog dialog;
  dialog.build = [](TestDialog& d, CRect) { d.Add(1, "fill", 1, CRect(10, 10, 60, 40), 0x0000FF00); };
  CreateShown(dialog);
  // Alpha is masked off; green sits in the middle byte in both layouts, so the COLORREF value
  // compares directly.
  EXPECT_EQ(PixelAfterPaint(dialog, 20, 20) & 0x00FFFFFFu, 0x0000FF00u);
  const std::uint32_t fill = PixelAfterPaint(dialog, 100, 100);
  // On an ordinary window the plain fill is grey 200 without premultiplying, unlike the 199 seen
  // on layered windows.
  for (int shift : {16, 8, 0}) EXPECT_NEAR(Channel(fill, shift), 200, 1) << "the plain fill";
}

// A 64 x 64 skin: its top-left 30 x 30 is red, the rest blue.
class BackgroundImageTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    folder_ = std::filesystem::path(platform::ToUtf8(Zelvo::GetSkinFolder().GetString()));
    std::filesystem::create_directories(folder_);
    HDC dc = ::CreateCompatibleDC(nullptr);
    BYTE* bits = nullptr;
    HBITMAP bitmap = Zelvo::MRender::CreateARGB32Bitmap(dc, 64, 64, &bits);
    auto* pixels = reinterpret_cast<std::uint32_t*>(bits);
    for (int y = 0; y < 64; ++y) {
      // The bitmap rows are stored bottom-up, so image row y lives at memory row 63 - y; this puts
      // the red block at the top-left.
      for (int x = 0; x < 64; ++x) pixels[(63 - y) * 64 + x] = (x < 30 && y < 30) ? 0xFFFF0000u : 0xFF0000FFu;
    }
    ASSERT_TRUE(Zelvo::MRender::SaveBitmapToFile(bitmap, CString(platform::FromUtf8((folder_ / kName).string()).c_str())));
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  void TearDown() override {
    std::filesystem::remove(folder_ / kName);
    PaintTest::TearDown();
  }
  // Named per process: ctest runs the cases of this fixture side by side.
  const std::string kName = "test_paint_background_" + std::to_string(::getpid()) + ".bmp";
  std::filesystem::path folder_;
};

TEST_F(BackgroundImageTest, ModesStretchFrameOrDrawNothing) {
  struct Case {
    Zelvo::enumBackMode mode;
    int value;
    std::uint32_t at29, at40x10, at150x100;
  };
  // For the 300 x 200 window, stretching scales the 30-pixel red corner to about 140 x 94, so
  // (40,10) is still red; a frame with 30-pixel corners keeps it 30 wide, so (40,10) turns blue.
  // With no image drawn every pixel reads 0.
  const Case cases[] = {
      // Stretched: the red corner grows to 30/64 of the window.
      {Zelvo::BACKMODE_STRETCH, 0, 0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu},
      // A frame with 30-pixel corners keeps the red corner 30 pixels wide.
      {Zelvo::BACKMODE_FRAME, 30, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu},
      // Any other mode draws no image at all.
      {static_cast<Zelvo::enumBackMode>(2), 0, 0u, 0u, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TestDialog dialog;
    dialog.build = [&](TestDialog& d, CRect) {
      d.SetLayered(TRUE);
      d.SetBackMode(c.mode, c.value);
      ASSERT_TRUE(d.LoadBKImage(CString(platform::FromUtf8(kName).c_str())));
    };
    CreateShown(dialog);
    EXPECT_EQ(PixelAfterPaint(dialog, 29, 29), c.at29);
    EXPECT_EQ(PixelAfterPaint(dialog, 40, 10), c.at40x10);
    EXPECT_EQ(PixelAfterPaint(dialog, 150, 100), c.at150x100);
  }
}

TEST_F(BackgroundImageTest, AMissingImageLeavesThePlainBackground) {
  TestDialog dialog;
  dialog.build = [this](TestDialog& d, CRect) {
    d.SetLayered(TRUE);
    // The first load must succeed so that the failing second load below has an image to drop.
    EXPECT_TRUE(d.LoadBKImage(CString(platform::FromUtf8(kName).c_str())));
    EXPECT_FALSE(d.LoadBKImage(CString(L"no_such_image.png"))) << "the old image is dropped";
  };
  CreateShown(dialog);
  // With the old image dropped, the centre shows the plain layered background at alpha 0xFE.
  EXPECT_EQ(Channel(PixelAfterPaint(dialog, 150, 100), 24), 0xFE);
}

TEST_F(PaintTest, TheHotSpotOutlineFollowsThePointer) {
  // The outline's grey equals the plain fill, so a coloured area lies under the hot spot.
  TestDialog coloured;
  // COLORREF 0x00FF0000 is blue, read back as 0x000000FF once the pointer is away from the
  // control.
  coloured.build = [](TestDialog& d, CRect) { d.Add(0, "under", 1, CRect(280, 5, 310, 30), 0x00FF0000); };
  HWND second = CreateShown(coloured);
  MoveTo(second, 290, 15);
  ::InvalidateRect(second, nullptr, FALSE);
  // While the pointer is over the control, (285,15) reads grey 0xC8 (200) instead of the control's
  // blue.
  EXPECT_EQ(PixelAfterPaint(coloured, 285, 15) & 0x00FFFFFFu, 0x00C8C8C8u) << "pointer inside";
  MoveTo(second, 100, 100);
  ::InvalidateRect(second, nullptr, FALSE);
  EXPECT_EQ(PixelAfterPaint(coloured, 285, 15) & 0x00FFFFFFu, 0x000000FFu) << "pointer outside";
}

TEST_F(PaintTest, RepaintRequestsMarkOnlyTheControlsAboveTheRequester) {
  TestDialog dialog;
  RecordingControl *bottom = nullptr, *middle = nullptr, *top = nullptr, *aside = nullptr;
  dialog.build = [&](TestDialog& d, CRect) {
    bottom = d.Add(1, "bottom", 1, CRect(10, 10, 100, 100));
    middle = d.Add(1, "middle", 2, CRect(50, 50, 150, 150));
    aside = d.Add(1, "aside", 3, CRect(200, 10, 250, 60));
    top = d.Add(1, "top", 4, CRect(60, 60, 90, 90));
  };
  CreateShown(dialog);
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  auto validateAll = [&] {
    // SetUpdate(TRUE) marks every control as up to date; a later GetUpdate of FALSE means the
    // control was marked for repaint.
    for (auto* c : {bottom, middle, top, aside}) c->SetUpdate(TRUE, 0);
  };
  validateAll();
  // top is last in the list, so nothing lies above it; with refresh FALSE not even the requester
  // is marked.
  manager.OnControlUpdate(top->GetRect(), FALSE, top);
  for (auto* c : {bottom, middle, top, aside}) EXPECT_TRUE(c->GetUpdate()) << c->name << ": the last marks nothing";
  manager.OnControlUpdate(top->GetRect(), TRUE, top);
  EXPECT_FALSE(top->GetUpdate()) << "refresh marks the requester";
  validateAll();
  // bottom is first, so middle, aside and top are all above it; only those whose rectangles
  // overlap bottom's are marked, and bottom itself is not.
  manager.OnControlUpdate(bottom->GetRect(), FALSE, bottom);
  EXPECT_TRUE(bottom->GetUpdate());
  EXPECT_FALSE(middle->GetUpdate()) << "above and overlapping";
  EXPECT_FALSE(top->GetUpdate()) << "above and overlapping";
  EXPECT_TRUE(aside->GetUpdate()) << "above but elsewhere";
}

TEST_F(PaintTest, InvalidationIsExactOnOrdinaryWindowsAndWholeOnLayeredOnes) {
  for (BOOL layered : {FALSE, TRUE}) {
    TestDialog dialog;
    dialog.build = [&](TestDialog& d, CRect) { d.SetLayered(layered); };
    HWND hwnd = CreateShown(dialog);
    ::UpdateWindow(hwnd);
    dialog.GetPaintManager().InvalidateRect(CRect(10, 20, 30, 40), FALSE);
    RECT update{};
    ASSERT_TRUE(::GetUpdateRect(hwnd, &update, FALSE));
    // Both windows have a 300 x 200 client area; a layered window turns any invalidation into the
    // whole client rectangle.
    const RECT expected = layered ? RECT{0, 0, 300, 200} : RECT{10, 20, 30, 40};
    EXPECT_TRUE(::EqualRect(&update, &expected)) << (layered ? "layered" : "ordinary");
  }
}

}  // namespace
