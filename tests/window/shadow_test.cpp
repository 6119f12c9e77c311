// MShadow on the offscreen display: the shadow window's place, size, stacking and pixels as its
// parent moves, is raised, hides, changes size and goes away.
#include <algorithm>

#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/dialog_test_support.h"
#include "toolkit/core/toolkit_state.h"
#include "toolkit/window/mshadow.h"

using namespace dialog_test;

namespace {

class ShadowTest : public window_test::WindowTest {
 protected:
  void TearDown() override {
    Events().clear();
    WindowTest::TearDown();
  }

  // A shown 300 x 200 dialog at (100, 100) with a shadow of size 5, sharpness 0, no offset,
  // darkness 200 and colour 0x336699.
  HWND ShowWithShadow(TestDialog& dialog) {
    // Each setter returns 1 when it takes the value; the pump lets the shadow be placed and drawn.
    // With the parent at (100, 100)–(400, 300) and size 5 the shadow lies at (95, 95)–(405, 305).
    HWND hwnd = CreateShown(dialog);
    dialog.CreateShadow(true, false);
    shadow = dialog.GetPaintManager().GetShadow().GetShadowWindow();
    EXPECT_NE(shadow, nullptr);
    EXPECT_EQ(dialog.SetSharpness(0), 1);
    EXPECT_EQ(dialog.SetPosition(0, 0), 1);
    EXPECT_EQ(dialog.SetDarkness(200), 1);
    EXPECT_EQ(dialog.SetShadowColor(0x336699), 1);
    EXPECT_EQ(dialog.SetSize(5), 1);
    PumpModal(dialog);
    return hwnd;
  }

  // The window directly below `hwnd` on the display, or null.
  static HWND BelowOnDisplay(HWND hwnd) {
    const std::vector<HWND> order = platform::offscreen::StackingOrder();
    auto it = std::find(order.begin(), order.end(), hwnd);
    if (it == order.end() || it + 1 == order.end()) return nullptr;
    return *(it + 1);
  }

  static RECT RectOf(HWND hwnd) {
    // Zeroed first, so a failed GetWindowRect yields an empty rect rather than garbage.
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
  }

  // Set by ShowWithShadow, or by hand in tests that build the shadow themselves.
  HWND shadow = nullptr;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// With no SetSize the size stays at its default of 0, so the shadow window is shown but never
// presented.
TEST_F(ShadowTest, WithoutASizeTheShadowWindowStaysEmpty) {
  TestDialog dialog;
  CreateShown(dialog);
  dialog.CreateShadow(true, false);
  HWND window = dialog.GetPaintManager().GetShadow().GetShadowWindow();
  ASSERT_NE(window, nullptr);
  PumpModal(dialog);
  EXPECT_EQ(platform::offscreen::PresentCount(window), 0) << "nothing drawn until a size is set";
  EXPECT_TRUE(::IsWindowVisible(window));
}

TEST_F(ShadowTest, ShadowIsAClickThroughWindowUnderItsParentThatNeverTakesTheFocus) {
  // This window covers x 0–200 and lies under the dialog, so it is what sits beneath the shadow's
  // left ring at x 95–99.
  HWND below = window_test::CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 400});
  TestDialog dialog;
  HWND hwnd = ShowWithShadow(dialog);
  EXPECT_TRUE(SameRect(RectOf(shadow), RECT{95, 95, 405, 305}));
  EXPECT_TRUE(SameRect(platform::offscreen::NativeRect(shadow), RECT{95, 95, 405, 305}));
  EXPECT_EQ(BelowOnDisplay(hwnd), shadow);
  EXPECT_EQ(::GetWindow(hwnd, GW_HWNDNEXT), shadow) << "the core's stacking agrees";
  const platform::NativeWindowHints hints = platform::offscreen::NativeHints(shadow);
  EXPECT_TRUE(hints.clickThrough);
  EXPECT_TRUE(hints.layered);
  EXPECT_EQ(hints.owner, hwnd);
  EXPECT_EQ(::GetActiveWindow(), hwnd);
  EXPECT_EQ(platform::offscreen::FocusedWindow(), hwnd);
  // The shadow's ring lies left of the parent at x 97; a click there reaches the window below.
  ASSERT_NE(platform::offscreen::PresentedPixel(shadow, 2, 55), 0u);
  // Cleared so that only messages caused by the click are searched.
  window_test::Log().clear();
  platform::InputMouseButton(platform::MouseButton::Left, true, POINT{97, 150});
  platform::InputMouseButton(platform::MouseButton::Left, false, POINT{97, 150});
  PumpModal(dialog);
  bool pressed = false;
  for (const window_test::Recorded& r : window_test::Log()) pressed |= r.hwnd == below && r.message == WM_LBUTTONDOWN;
  EXPECT_TRUE(pressed) << "the press went through the shadow";
}

TEST_F(ShadowTest, PixelsAreARoundedRingOutsideTheParent) {
  TestDialog dialog;
  ShowWithShadow(dialog);
  // Darkness 200 over colour 0x336699, premultiplied: 0x33, 0x66, 0x99 times 200 / 255.
  const std::uint32_t fill = 0xC8285078;
  struct Case {
    int x, y;
    std::uint32_t pixel;
    const char* why;
  };
  // Points are in shadow coordinates: the 310 × 210 shadow holds the parent at x 5–304, y 5–204,
  // so x 309 and y 209 are the ring's outermost column and row.
  const Case cases[] = {
      {0, 100, fill, "left edge of the ring, 5 pixels from the parent"},
      {309, 100, fill, "right edge"},
      {150, 0, fill, "top edge"},
      {150, 209, fill, "bottom edge"},
      {2, 2, fill, "inside the rounded corner (4.2 from the parent's corner)"},
      {1, 1, 0, "outside the rounded corner (5.7 from the parent's corner)"},
      {0, 0, 0, "the very corner"},
      {5, 5, 0, "under the parent's corner"},
      {150, 100, 0, "under the parent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, c.x, c.y), c.pixel) << c.x << "," << c.y;
  }
}

TEST_F(ShadowTest, TheOffsetShadowShowsBelowAndRightOfTheParent) {
  TestDialog dialog;
  ShowWithShadow(dialog);
  // An offset of (5, 5) moves the whole shadow by 5, to (100, 100)–(410, 310); the parent then
  // covers shadow x 0–299, so the left ring is hidden and the ring shows only below and right.
  EXPECT_EQ(dialog.SetPosition(5, 5), 1);
  PumpModal(dialog);
  EXPECT_TRUE(SameRect(RectOf(shadow), RECT{100, 100, 410, 310}));
  const std::uint32_t fill = 0xC8285078;
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 150, 100), 0u) << "under the parent";
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 150, 207), fill) << "below the parent";
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 307, 100), fill) << "right of the parent";
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 2, 100), 0u) << "hidden under the parent on the left";
}

TEST_F(ShadowTest, ShadowFollowsTheParentsMovesAndRaises) {
  TestDialog dialog;
  HWND hwnd = ShowWithShadow(dialog);
  ::SetWindowPos(hwnd, nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpModal(dialog);
  // Moving the parent to (300, 250) puts the shadow 5 outside it: (295, 245)–(605, 455), both in
  // the core and in the native window.
  EXPECT_TRUE(SameRect(RectOf(shadow), RECT{295, 245, 605, 455}));
  EXPECT_TRUE(SameRect(platform::offscreen::NativeRect(shadow), RECT{295, 245, 605, 455}));

  // Another window comes on top; raising the parent again brings its shadow along under it.
  HWND other = window_test::CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{200, 200, 500, 400});
  window_test::Pump();
  // Precondition: the new window is on top, so the raise below really has to move the parent and
  // its shadow above it.
  ASSERT_EQ(platform::offscreen::StackingOrder().front(), other);
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  PumpModal(dialog);
  const std::vector<HWND> order = platform::offscreen::StackingOrder();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], hwnd);
  EXPECT_EQ(order[1], shadow);
  EXPECT_EQ(order[2], other);

  // Activating the other window and then the parent keeps the shadow under the parent.
  ::SetActiveWindow(other);
  ::SetActiveWindow(hwnd);
  PumpModal(dialog);
  EXPECT_EQ(BelowOnDisplay(hwnd), shadow);
}

TEST_F(ShadowTest, ShadowHidesAndShowsWithItsParent) {
  TestDialog dialog;
  HWND hwnd = ShowWithShadow(dialog);
  ::ShowWindow(hwnd, SW_HIDE);
  PumpModal(dialog);
  EXPECT_FALSE(::IsWindowVisible(shadow));
  EXPECT_FALSE(platform::offscreen::IsShown(shadow));
  // Hiding the parent hides the shadow without disabling it; its status stays SS_ENABLED.
  EXPECT_EQ(dialog.GetPaintManager().GetShadow().GetStatus(), Zelvo::MShadow::SS_ENABLED);

  ::SetWindowPos(hwnd, nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(hwnd, SW_SHOW);
  PumpModal(dialog);
  EXPECT_TRUE(::IsWindowVisible(shadow));
  EXPECT_TRUE(platform::offscreen::IsShown(shadow));
  EXPECT_EQ(BelowOnDisplay(hwnd), shadow);
  // Parent at (400, 300) with size 300 × 200: 400 − 5 = 395, 300 − 5 = 295, 700 + 5 = 705, 500 + 5
  // = 505.
  EXPECT_TRUE(SameRect(RectOf(shadow), RECT{395, 295, 705, 505})) << "placed for where the parent now is";
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 0, 100), 0xC8285078u);

  ::ShowWindow(hwnd, SW_MAXIMIZE);
  PumpModal(dialog);
  EXPECT_FALSE(::IsWindowVisible(shadow)) << "a maximised window has no shadow";
  ::ShowWindow(hwnd, SW_RESTORE);
  PumpModal(dialog);
  EXPECT_TRUE(::IsWindowVisible(shadow)) << "restored, it has it again";
  EXPECT_EQ(BelowOnDisplay(hwnd), shadow);
  EXPECT_TRUE(SameRect(RectOf(shadow), RECT{395, 295, 705, 505}));
}

TEST_F(ShadowTest, ShadowTakesTheParentsNewSize) {
  TestDialog dialog;
  HWND hwnd = ShowWithShadow(dialog);
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{200, 120}, Case{420, 260}, Case{100, 300}}) {
    SCOPED_TRACE(c.width);
    ::SetWindowPos(hwnd, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpModal(dialog);  // a larger parent is redrawn at its next paint
    // The shadow is the parent plus 5 on each side, so it is width + 10 wide; column width + 9 is
    // the ring's outer edge and width + 4 the parent's last column.
    EXPECT_TRUE(SameRect(RectOf(shadow), RECT{95, 95, 105 + c.width, 105 + c.height}));
    std::unique_ptr<platform::Bitmap> pixels = platform::offscreen::PresentedPixels(shadow);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width(), c.width + 10);
    EXPECT_EQ(pixels->height(), c.height + 10);
    EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, c.width + 9, c.height / 2), 0xC8285078u) << "right edge";
    EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, c.width + 4, c.height / 2), 0u) << "under the parent";
  }
}

TEST_F(ShadowTest, ShapedParentCastsItsShape) {
  TestDialog dialog;
  HWND hwnd = CreateShown(dialog);
  // The parent's window region cuts a 40 x 40 notch out of its top-left corner.
  HRGN whole = ::CreateRectRgn(0, 0, 300, 200);
  HRGN notch = ::CreateRectRgn(0, 0, 40, 40);
  ::CombineRgn(whole, whole, notch, RGN_DIFF);
  ::DeleteObject(notch);
  ::SetWindowRgn(hwnd, whole, TRUE);
  dialog.CreateShadow(true, false);
  shadow = dialog.GetPaintManager().GetShadow().GetShadowWindow();
  dialog.SetSharpness(0);
  dialog.SetPosition(0, 0);
  dialog.SetDarkness(200);
  dialog.SetShadowColor(0x336699);
  dialog.SetSize(5);
  PumpModal(dialog);
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 20, 20), 0u) << "the notch casts no shadow";
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 20, 42), 0xC8285078u) << "ring along the notch's bottom";
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 42, 20), 0xC8285078u) << "ring along the notch's side";
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 20, 60), 0u) << "under the parent";
}

TEST_F(ShadowTest, SettersRefuseValuesOutOfRange) {
  // A fresh MShadow: sizes and offsets of ±36, sharpness 36 and darkness 256 are refused with 0
  // and the defaults stay (size 0, sharpness 5, darkness 150, offsets 5); ±35 and darkness 255 are
  // taken.
  Zelvo::MShadow shadow;
  EXPECT_EQ(shadow.SetSize(36), 0);
  EXPECT_EQ(shadow.SetSize(-36), 0);
  EXPECT_EQ(shadow.SetSharpness(36), 0);
  EXPECT_EQ(shadow.SetDarkness(256), 0);
  EXPECT_EQ(shadow.SetPosition(0, -36), 0);
  EXPECT_EQ(shadow.SetPosition(36, 0), 0);
  EXPECT_EQ(shadow.GetSize(), 0);
  EXPECT_EQ(shadow.GetSharpness(), 5u);
  EXPECT_EQ(shadow.GetDarkness(), 150u);
  EXPECT_EQ(shadow.GetXOffset(), 5);
  EXPECT_EQ(shadow.GetYOffset(), 5);
  EXPECT_EQ(shadow.SetSize(-35), 1);
  EXPECT_EQ(shadow.SetSharpness(35), 1);
  EXPECT_EQ(shadow.SetDarkness(255), 1);
  EXPECT_EQ(shadow.SetPosition(35, -35), 1);
  EXPECT_EQ(shadow.GetSize(), -35);
  EXPECT_EQ(shadow.GetYOffset(), -35);
  // A corner with any negative side is refused.
  EXPECT_EQ(shadow.SetShadowCorner(CRect(-1, 2, 3, 4)), 0);
  EXPECT_EQ(shadow.SetShadowCorner(CRect(1, 2, 3, 4)), 1);
  EXPECT_EQ(shadow.GetShadowCorner(), CRect(1, 2, 3, 4));
  // The same premultiplication that gives the ring fill without its alpha byte.
  EXPECT_EQ(Zelvo::MShadow::PreMultiply(0x336699, 200), 0x285078u);
}

TEST_F(ShadowTest, ImageModePlacesTheShadowByItsCorner) {
  TestDialog dialog;
  ShowWithShadow(dialog);
  // No such skin image: the shadow takes the corner's place and stays clear.
  dialog.SetShadowImage(L"no-such-shadow.png", CRect(4, 3, 8, 9));
  PumpModal(dialog);
  EXPECT_TRUE(dialog.GetPaintManager().GetShadow().IsImageMode());
  const RECT placed = RectOf(shadow);
  EXPECT_TRUE(SameRect(placed, RECT{96, 97, 408, 309}))
      << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
  EXPECT_EQ(platform::offscreen::PresentedPixel(shadow, 1, 100), 0u);
  // A corner with a negative side is refused; the image is still taken.
  dialog.SetShadowImage(L"other-shadow.png", CRect(-1, 2, 2, 2));
  PumpModal(dialog);
  EXPECT_EQ(dialog.GetPaintManager().GetShadow().GetShadowCorner(), CRect(4, 3, 8, 9));
}

TEST_F(ShadowTest, ANegativeSizeGivesAShadowSmallerThanItsParent) {
  TestDialog dialog;
  ShowWithShadow(dialog);
  struct Case {
    int size, sharpness, x, y;
  };
  // A negative size shrinks the shadow on every side around the offset parent: size −5 with no
  // offset gives (105, 105)–(395, 295), 290 pixels wide.
  for (const Case c : {Case{-5, 10, 0, 0}, Case{-35, 35, 35, 35}, Case{-20, 3, -35, 10}}) {
    SCOPED_TRACE(c.size);
    dialog.SetSharpness(c.sharpness);
    dialog.SetPosition(c.x, c.y);
    dialog.SetSize(c.size);
    PumpModal(dialog);
    EXPECT_TRUE(
        SameRect(RectOf(shadow), RECT{100 + c.x - c.size, 100 + c.y - c.size, 400 + c.x + c.size, 300 + c.y + c.size}));
    std::unique_ptr<platform::Bitmap> pixels = platform::offscreen::PresentedPixels(shadow);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width(), 300 + 2 * c.size);
  }
}

TEST_F(ShadowTest, CopyShadowHandsOnEverySetting) {
  Zelvo::MShadow from, to;
  from.SetSize(-7);
  from.SetSharpness(12);
  from.SetDarkness(33);
  from.SetColor(0x123456);
  from.SetPosition(-3, 9);
  from.ShowShadow(true);
  // CopyShadow returns 1 and carries size, sharpness, darkness, colour, offsets and the show flag;
  // `from` is not in image mode, so neither is `to`.
  EXPECT_EQ(from.CopyShadow(&to), 1);
  EXPECT_EQ(to.GetSize(), -7);
  EXPECT_EQ(to.GetSharpness(), 12u);
  EXPECT_EQ(to.GetDarkness(), 33u);
  EXPECT_EQ(to.GetColor(), 0x123456u);
  EXPECT_EQ(to.GetXOffset(), -3);
  EXPECT_EQ(to.GetYOffset(), 9);
  EXPECT_TRUE(to.IsShowShadow());
  EXPECT_FALSE(to.IsImageMode());
}

TEST_F(ShadowTest, ShadowGoesWithItsParentAndADialogObjectDeletedFirstLeavesNoDanglingHook) {
  {
    TestDialog dialog;
    HWND hwnd = ShowWithShadow(dialog);
    ASSERT_TRUE(::IsWindow(shadow));
    // Destroying the parent destroys the shadow window and drops the parent's entry from the
    // static shadow map.
    dialog.DestroyWindow();
    PumpModal(dialog);
    EXPECT_FALSE(::IsWindow(shadow));
    EXPECT_EQ(Zelvo::MShadow::GetShadowMap().count(hwnd), 0u);
  }
  auto* dialog = new TestDialog();
  HWND hwnd = ShowWithShadow(*dialog);
  // Deleting the dialog object alone is expected to drop the map entry and destroy the shadow
  // while the parent window lives on; the moves and hide that follow must then not reach the freed
  // shadow.
  delete dialog;  // its window stays
  EXPECT_EQ(Zelvo::MShadow::GetShadowMap().count(hwnd), 0u);
  EXPECT_FALSE(::IsWindow(shadow));
  // The parent's messages no longer reach the deleted shadow.
  ::SetWindowPos(hwnd, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(hwnd, SW_HIDE);
  window_test::Pump();
  ::DestroyWindow(hwnd);
}

TEST_F(ShadowTest, DisabledShadowIgnoresTheParentUntilEnabledAgain) {
  TestDialog dialog;
  HWND hwnd = ShowWithShadow(dialog);
  // Disabling hides the shadow at once, before any pump, and later moves of the parent leave it
  // where it was.
  dialog.GetPaintManager().DisableShadow(true);
  EXPECT_FALSE(::IsWindowVisible(shadow));
  ::SetWindowPos(hwnd, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpModal(dialog);
  EXPECT_TRUE(SameRect(RectOf(shadow), RECT{95, 95, 405, 305})) << "not moved while disabled";
  dialog.GetPaintManager().DisableShadow(false);
  PumpModal(dialog);
  EXPECT_TRUE(::IsWindowVisible(shadow));
  // Enabling again places it for the parent's current spot at (300, 300): (295, 295)–(605, 505).
  EXPECT_TRUE(SameRect(RectOf(shadow), RECT{295, 295, 605, 505}));
  EXPECT_EQ(BelowOnDisplay(hwnd), shadow);
}

}  // namespace
