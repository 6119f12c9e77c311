// The window's tooltip on the offscreen display: made once, its text following the control
// under the pointer, shown after the initial delay (on the manual clock), wrapped at 256 pixels
// on a white background, and hidden on leaving, on a press and after the automatic pop delay.
#include <string>

#include "platform/core/clock.h"
#include "platform/core/commctrl.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/dialog_test_support.h"

using namespace dialog_test;

namespace {

constexpr UINT_PTR kToolId = 1313;
const std::wstring kLongText =
    L"The display shows the temperature of the processor or of the graphics card, once a second, "
    L"in the unit chosen here";

class TooltipTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::clock::UseManualTime(true);
  }
  void TearDown() override {
    Events().clear();
    WindowTest::TearDown();
  }

  // Two controls with tips side by side and one without.
  HWND ShowDialog() {
    dialog.build = [](TestDialog& d, CRect) {
      d.Add(1, "unit", 10, CRect(20, 20, 120, 80))->SetTooltip(L"Temperature unit");
      d.Add(1, "sensor", 11, CRect(150, 20, 250, 80))->SetTooltip(kLongText.c_str());
      d.Add(1, "plain", 12, CRect(20, 120, 120, 180));
    };
    return CreateShown(dialog);
  }

  void MoveTo(int x, int y) {
    platform::InputMouseMove(Screen(hwnd, x, y));
    PumpModal(dialog);
  }
  void Wait(unsigned ms) {
    platform::clock::Advance(ms);
    PumpModal(dialog);
  }
  HWND Tip() { return dialog.GetPaintManager().GetTooltipWindow(); }
  bool TipShown() { return Tip() != nullptr && ::IsWindowVisible(Tip()) && platform::offscreen::IsShown(Tip()); }
  std::wstring TipText() {
    wchar_t buffer[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd;
    tool.uId = kToolId;
    tool.lpszText = buffer;
    ::SendMessageW(Tip(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return buffer;
  }
  RECT TipRect() {
    RECT r{};
    ::GetWindowRect(Tip(), &r);
    return r;
  }

  TestDialog dialog;
  HWND hwnd = nullptr;
};

TEST_F(TooltipTest, TipAppearsAfterTheDelayBelowThePointerAndOnlyOneWindowIsMade) {
  hwnd = ShowDialog();
  EXPECT_EQ(Tip(), nullptr) << "made on first use";
  MoveTo(50, 50);
  HWND tip = Tip();
  ASSERT_NE(tip, nullptr);
  wchar_t className[64] = {};
  ::GetClassNameW(tip, className, 64);
  EXPECT_EQ(std::wstring(className), L"tooltips_class32");
  EXPECT_EQ(TipText(), L"Temperature unit");
  EXPECT_EQ(dialog.GetPaintManager().GetTooltipCtrlID(), 10);
  Wait(499);
  EXPECT_FALSE(TipShown()) << "not before the delay";
  Wait(1);
  ASSERT_TRUE(TipShown());
  const POINT pointer = Screen(hwnd, 50, 50);
  const RECT r = TipRect();
  EXPECT_GE(r.top, pointer.y + 1) << "below the pointer";
  EXPECT_LE(r.top, pointer.y + 32);
  EXPECT_EQ(r.left, pointer.x);
  EXPECT_EQ(::GetActiveWindow(), hwnd) << "the tip takes no activation";
  EXPECT_EQ(platform::offscreen::FocusedWindow(), hwnd);
  EXPECT_TRUE(platform::offscreen::NativeHints(tip).noActivate);
  EXPECT_TRUE(platform::offscreen::NativeHints(tip).toolWindow);

  // Moving on to the other control: the first tip goes at once, the new text comes after the
  // delay, in the same window.
  MoveTo(200, 50);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(Tip(), tip);
  EXPECT_EQ(TipText(), kLongText);
  EXPECT_EQ(dialog.GetPaintManager().GetTooltipCtrlID(), 11);
  Wait(500);
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(Tip(), tip);
}

TEST_F(TooltipTest, EachMoveRestartsTheDelayAndAControlWithoutTextShowsNothing) {
  hwnd = ShowDialog();
  MoveTo(50, 50);
  Wait(300);
  MoveTo(60, 50);
  Wait(300);
  EXPECT_FALSE(TipShown()) << "the pointer has rested only 300 ms";
  Wait(200);
  EXPECT_TRUE(TipShown());
  MoveTo(50, 150);  // the control without a tip
  Wait(2000);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(dialog.GetPaintManager().GetTooltipCtrlID(), 0);
}

TEST_F(TooltipTest, LongTextWrapsAt256PixelsOnWhite) {
  hwnd = ShowDialog();
  MoveTo(50, 50);
  Wait(500);
  ASSERT_TRUE(TipShown());
  const RECT shortRect = TipRect();
  MoveTo(200, 50);
  Wait(500);
  ASSERT_TRUE(TipShown());
  const RECT longRect = TipRect();
  const int chrome = 2 * (1 + 3);  // border and padding on both sides
  EXPECT_LE(longRect.right - longRect.left, 256 + chrome);
  EXPECT_GT(longRect.right - longRect.left, 200) << "the text fills the width before it wraps";
  const int lineHeight = shortRect.bottom - shortRect.top - 2 * (1 + 2);
  EXPECT_GE(longRect.bottom - longRect.top - 2 * (1 + 2), 2 * lineHeight) << "several lines";
  EXPECT_EQ(::SendMessageW(Tip(), TTM_GETMAXTIPWIDTH, 0, 0), 256);
  EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(Tip(), TTM_GETTIPBKCOLOR, 0, 0)), 0xFFFFFFu);
  // Inside the border, away from the text: white; the border itself is grey.
  const int height = longRect.bottom - longRect.top;
  EXPECT_EQ(platform::offscreen::PresentedPixel(Tip(), 2, height - 2) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(platform::offscreen::PresentedPixel(Tip(), 0, 0) & 0xFFFFFF, 0x767676u);
  // Some text was drawn: a dark pixel somewhere.
  std::unique_ptr<platform::Bitmap> pixels = platform::offscreen::PresentedPixels(Tip());
  ASSERT_NE(pixels, nullptr);
  int dark = 0;
  for (int y = 3; y < pixels->height() - 3; ++y) {
    for (int x = 4; x < pixels->width() - 4; ++x) {
      if ((pixels->PixelAt(x, y) & 0xFF) < 0x80) ++dark;
    }
  }
  EXPECT_GT(dark, 50);
}

TEST_F(TooltipTest, TipHidesWhenThePointerLeavesOnAPressAndAfterThePopDelay) {
  hwnd = ShowDialog();
  MoveTo(50, 50);
  Wait(500);
  ASSERT_TRUE(TipShown());
  // Leaving the window empties and deactivates the tip and forgets its control, so coming back
  // shows it again.
  platform::InputMouseLeftWindows(POINT{1000, 900});
  PumpModal(dialog);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(dialog.GetPaintManager().GetTooltipCtrlID(), 0);
  EXPECT_EQ(TipText(), L"");
  MoveTo(50, 50);
  Wait(500);
  EXPECT_TRUE(TipShown());

  // A press hides it until the pointer has left the tool.
  platform::InputMouseButton(platform::MouseButton::Left, true, Screen(hwnd, 50, 50));
  PumpModal(dialog);
  platform::InputMouseButton(platform::MouseButton::Left, false, Screen(hwnd, 50, 50));
  PumpModal(dialog);
  EXPECT_FALSE(TipShown());
  Wait(1000);
  EXPECT_FALSE(TipShown());

  // Back after leaving, then gone by itself after ten times the initial delay.
  platform::InputMouseLeftWindows(POINT{1000, 900});
  PumpModal(dialog);
  MoveTo(50, 50);
  Wait(500);
  ASSERT_TRUE(TipShown());
  Wait(4999);
  EXPECT_TRUE(TipShown());
  Wait(1);
  EXPECT_FALSE(TipShown());
}

TEST_F(TooltipTest, AnEmptyTextHidesButKeepsTheOwnerAndTheToolKeepsItsFirstRectangle) {
  hwnd = ShowDialog();
  MoveTo(50, 50);
  Wait(500);
  ASSERT_TRUE(TipShown());
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  manager.SetTooltip(CString(), CRect());
  PumpModal(dialog);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(manager.GetTooltipCtrlID(), 10) << "the owner id stays";
  MoveTo(55, 55);
  Wait(1000);
  EXPECT_FALSE(TipShown()) << "the same control asks for nothing new";

  // The tool covers the client area as it was when the tip was made: after the window grew,
  // a control in the new part gets no tip.
  manager.ClearTooltip();
  ::SetWindowPos(hwnd, nullptr, 0, 0, 600, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpModal(dialog);
  dialog.Add(1, "late", 13, CRect(400, 20, 500, 80))->SetTooltip(L"Late");
  MoveTo(450, 50);
  EXPECT_EQ(TipText(), L"Late");
  Wait(1000);
  EXPECT_FALSE(TipShown());
  MoveTo(50, 50);
  Wait(500);
  EXPECT_TRUE(TipShown()) << "inside the first client area it still shows";
}

TEST_F(TooltipTest, TheTipWindowGoesWithTheDialog) {
  HWND tip = nullptr;
  {
    TestDialog other;
    other.build = [](TestDialog& d, CRect) { d.Add(1, "unit", 10, CRect(20, 20, 120, 80))->SetTooltip(L"Unit"); };
    HWND window = CreateShown(other);
    platform::InputMouseMove(Screen(window, 50, 50));
    PumpModal(other);
    tip = other.GetPaintManager().GetTooltipWindow();
    ASSERT_NE(tip, nullptr);
    other.DestroyWindow();
    PumpModal(other);
  }
  EXPECT_FALSE(::IsWindow(tip));
}

}  // namespace

namespace {

TEST_F(TooltipTest, ADialogMadeAgainGetsATooltipAgain) {
  hwnd = ShowDialog();
  MoveTo(50, 50);
  HWND first = Tip();
  ASSERT_NE(first, nullptr);
  dialog.DestroyWindow();
  PumpModal(dialog);
  ASSERT_FALSE(::IsWindow(first)) << "the tip went with its owner";
  hwnd = CreateShown(dialog);
  MoveTo(55, 55);
  ASSERT_NE(Tip(), nullptr);
  EXPECT_NE(Tip(), first);
  EXPECT_TRUE(::IsWindow(Tip()));
  Wait(500);
  EXPECT_TRUE(TipShown());
}

}  // namespace
