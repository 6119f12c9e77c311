// The scroll bars on their own: the range computation (page, thumb length and place), rows,
// thumb movement and its notification, ranges of 0 or below, the bar pictures of the library
// and the looks drawn from them.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "control_pixels.h"
#include "control_probe.h"
#include "toolkit/controls/mscroll.h"
#include "toolkit/window/paint_manager.h"

using toolkit_test::Canvas;
using toolkit_test::ChannelDistance;
using toolkit_test::RecordingOwner;

namespace {

// Each case runs on a bar of length pixels, 5 thick, starting 20 pixels in. The want fields are
// read back after SetScrollMaxRange and SetScrollInfo.
struct RangeCase {
  const char* name;
  int length;  // of the bar, pixels
  int range;
  int page;  // 0: computed
  int position;
  int wantPage;
  int wantThumbLength;
  int wantThumbStart;  // from the bar's start
  int wantPosition;
  bool wantActive;
};

class RangeComputation : public testing::TestWithParam<RangeCase> {};

// Both orientations share each case, with thumb offsets measured from the bar's start at 20.
TEST_P(RangeComputation, GivesPageThumbAndPosition) {
  const RangeCase& c = GetParam();
  RecordingOwner owner;
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    std::unique_ptr<Zelvo::MScroll> bar;
    if (vertical) {
      bar = std::make_unique<Zelvo::CScrollVertical>(&owner, 1, CRect(40, 20, 45, 20 + c.length), TRUE);
    } else {
      bar = std::make_unique<Zelvo::CScrollHorizontal>(&owner, 2, CRect(20, 40, 20 + c.length, 45), TRUE);
    }
    bar->SetScrollMaxRange(c.range);  // a computed page follows the new range
    bar->SetScrollInfo(c.range, c.position, c.page, 0);
    EXPECT_EQ(bar->GetPage(), c.wantPage);
    EXPECT_EQ(bar->IsAutoPage(), c.page == 0);
    const CRect thumb = bar->GetThumbRect();
    EXPECT_EQ(vertical ? thumb.Height() : thumb.Width(), c.wantThumbLength);
    EXPECT_EQ(vertical ? thumb.Width() : thumb.Height(), 5) << "across the whole bar";
    // Only the vertical bar corrects a thumb that would pass its end.
    if (vertical || c.position <= c.range) {
      EXPECT_EQ(vertical ? thumb.top : thumb.left, 20 + c.wantThumbStart);
      EXPECT_EQ(bar->GetScrollCurrentPos(), c.wantPosition);
    }
    // The bar is active only while the page is smaller than a positive range, as the inactive
    // cases show.
    EXPECT_EQ(bar->IsActive(), c.wantActive);
  }
}

// The thumb starts at position × (length − thumb) / range, truncated. GivenPage is 500 / 1000 ×
// 300 = 150 long and starts at 250 × 150 / 1000 = 37; ShortBarThumb50Shorter at the end starts at
// 120 − 70 = 50. A range of 0 or below makes the thumb fill the bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeComputation,
    testing::Values(
        // 300 / 1000 × 300 = 90, raised to 100; position 500 puts the thumb 100 down.
        RangeCase{"Page300", 300, 1000, 0, 500, 300, 100, 100, 500, true},
        RangeCase{"PageIsATenthOfALargeRange", 300, 10000, 0, 0, 1000, 100, 0, 0, true},
        RangeCase{"ShortBarThumb50Shorter", 120, 1000, 0, 1000, 120, 70, 50, 1000, true},
        RangeCase{"GivenPage", 300, 1000, 500, 250, 500, 150, 37, 250, true},
        RangeCase{"PageAsLargeAsTheRange", 300, 1000, 1000, 400, 1000, 300, 0, 400, false},
        RangeCase{"PageBeyondTheRangeKeepsThePosition", 300, 10, 400, 5, 400, 300, 0, 5, false},
        // Past the range the vertical thumb stops flush with the end: position back to the range.
        RangeCase{"PositionPastTheRange", 300, 1000, 0, 2000, 300, 100, 200, 1000, true},
        RangeCase{"TrackShorterThan50", 30, 1000, 0, 500, 100, 0, 15, 500, true},
        RangeCase{"RangeZero", 300, 0, 0, 0, 300, 300, 0, 0, false},
        RangeCase{"RangeNegative", 300, -40, 0, 7, 300, 300, 0, 7, false}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// A new bar computes its page from its 300-pixel length. SetScrollSize(page, step) fixes a page
// that later ranges keep; passing 0 restores the computed page, and a step of 0 keeps the old
// step.
TEST(ScrollTest, PageRecomputedForANewRangeOnlyWhenItWasComputed) {
  RecordingOwner owner;
  Zelvo::CScrollVertical bar(&owner, 1, CRect(0, 0, 5, 300), TRUE);
  EXPECT_EQ(bar.GetPage(), 300);
  bar.SetScrollMaxRange(10000);
  EXPECT_EQ(bar.GetPage(), 1000);
  bar.SetScrollSize(50, 7);
  EXPECT_EQ(bar.GetRowStep(), 7);
  bar.SetScrollMaxRange(200);
  EXPECT_EQ(bar.GetPage(), 50) << "a given page stays";
  EXPECT_FALSE(bar.IsAutoPage());
  bar.SetScrollSize(0, 0);
  EXPECT_EQ(bar.GetPage(), 300) << "page 0 is computed again";
  EXPECT_EQ(bar.GetRowStep(), 7) << "step 0 keeps the step";
}

// SetScrollCurrentPosEx takes a content offset. With 900 of content behind 300 pixels, 600 can
// scroll and the 100-pixel thumb has 200 to travel, so 300 puts the thumb at 300 / 600 × 200 =
// 100.
TEST(ScrollTest, PixelOffsetPositionPlacesTheThumbForAViewport) {
  RecordingOwner owner;
  Zelvo::CScrollVertical bar(&owner, 1, CRect(0, 0, 5, 300), TRUE);
  bar.SetScrollMaxRange(900);
  // Content 900 high seen through 300: offset 300 is half way along the 200 pixels of travel.
  bar.SetScrollCurrentPosEx(300);
  EXPECT_EQ(bar.GetThumbRect().top, 100);
  EXPECT_EQ(bar.GetScrollCurrentPos(), 300);
  bar.SetScrollMaxRange(300);  // content no higher than the viewport: the thumb stays at the start
  bar.SetScrollCurrentPosEx(10);
  EXPECT_EQ(bar.GetThumbRect().top, 0);
}

// range and step set up the bar, position is where it starts, and rows is how many steps to
// scroll, negative towards the start. want is the clamped position and moved is what ScrollRow
// returns.
struct RowCase {
  int range, step, position, rows;
  int want;
  BOOL moved;
};

// 995 + 10 clamps to 1000 and still counts as a move, 5 − 10 clamps to 0, and 500 − 3 × 10 gives
// 470. A bar already at the end, or with a range of 0 or below, reports no move.
TEST(ScrollTest, RowsStayWithinTheRange) {
  const RowCase cases[] = {
      {1000, 10, 0, 1, 10, TRUE},      {1000, 10, 995, 1, 1000, TRUE}, {1000, 10, 1000, 1, 1000, FALSE},
      {1000, 10, 5, -1, 0, TRUE},      {1000, 10, 0, -1, 0, FALSE},    {1000, 10, 500, -3, 470, TRUE},
      {0, 10, 0, 1, 0, FALSE},         {-5, 10, 0, 1, 0, FALSE},
  };
  RecordingOwner owner;
  for (const RowCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.range) + "/" + std::to_string(c.position) + "/" + std::to_string(c.rows));
    // A fresh bar per case keeps one case's position out of the next.
    Zelvo::CScrollVertical bar(&owner, 1, CRect(0, 0, 5, 300), TRUE);
    bar.SetScrollInfo(c.range, c.position, 0, c.step);
    EXPECT_EQ(bar.ScrollRow(c.rows), c.moved);
    EXPECT_EQ(bar.GetScrollCurrentPos(), c.want);
  }
}

// The new bar has range 1000 and a 100-pixel thumb, leaving 200 pixels of travel. MoveRange
// returns the pixels the thumb actually moved and sets the position to moved × 1000 / 200.
TEST(ScrollTest, MovingTheThumbStopsAtTheEndsAndReportsEachMove) {
  RecordingOwner owner;
  Zelvo::CScrollVertical bar(&owner, 1, CRect(0, 10, 5, 310), TRUE);  // thumb 100 of 300
  EXPECT_EQ(bar.MoveRange(0), 0);
  EXPECT_EQ(bar.MoveRange(-20), 0) << "already at the start";
  EXPECT_TRUE(owner.notifications.empty());
  EXPECT_EQ(bar.MoveRange(50), 50);
  EXPECT_EQ(bar.GetScrollCurrentPos(), 250);  // 50 × 1000 / 200
  // Only 150 pixels remain after the first 50, so the request for 1000 moves 150.
  EXPECT_EQ(bar.MoveRange(1000), 150) << "flush with the end";
  EXPECT_EQ(bar.GetThumbRect().bottom, 310);
  EXPECT_EQ(bar.GetScrollCurrentPos(), 1000);
  // Only the two real moves notify. The last carries the bar's id 1, code 8 and the new position
  // 1000, and each move asks the owner to refresh the whole bar rectangle.
  ASSERT_EQ(owner.notifications.size(), 2u);
  EXPECT_EQ(owner.notifications[1].id, 1u);
  EXPECT_EQ(owner.notifications[1].code, 8u);
  EXPECT_EQ(owner.notifications[1].wParam, 1000u);
  ASSERT_EQ(owner.repaints.size(), 2u);
  EXPECT_TRUE(owner.repaints[0].refresh);
  EXPECT_EQ(owner.repaints[0].rect, CRect(0, 10, 5, 310));
  EXPECT_FALSE(bar.IsChangeing());
  // The horizontal bar moves along x.
  Zelvo::CScrollHorizontal across(&owner, 2, CRect(10, 0, 310, 5), TRUE);
  EXPECT_EQ(across.MoveRange(-5), 0);
  EXPECT_EQ(across.MoveRange(100), 100);
  EXPECT_EQ(across.GetThumbRect().left, 110);
  EXPECT_EQ(across.GetScrollCurrentPos(), 500);
}

// SetScrollFinalPos sets the position to the range at once, while the thumb rectangle keeps its
// place until SetRange recomputes it flush with the bar's end.
TEST(ScrollTest, FinalPositionIsTheRangeAndTheThumbFollowsLater) {
  RecordingOwner owner;
  Zelvo::CScrollVertical bar(&owner, 1, CRect(0, 0, 5, 300), TRUE);
  EXPECT_TRUE(bar.SetScrollFinalPos());
  EXPECT_EQ(bar.GetScrollCurrentPos(), 1000);
  EXPECT_EQ(bar.GetThumbRect().top, 0) << "not moved yet";
  bar.SetRange();
  EXPECT_EQ(bar.GetThumbRect().bottom, 300);
}

// With range 0 the bar ignores hit tests, mouse input and thumb moves, notifies nothing and draws
// nothing; the empty ink rectangle means the white canvas was left unchanged.
TEST(ScrollTest, ABarWithoutRangeTakesNoMouseAndDrawsNothing) {
  RecordingOwner owner;
  Zelvo::CScrollVertical bar(&owner, 1, CRect(0, 0, 5, 300), TRUE);
  bar.SetScrollMaxRange(0);
  EXPECT_FALSE(bar.PtInRect(CPoint(2, 50))) << "points go through to what lies beneath";
  EXPECT_EQ(bar.OnLButtonDown(0, CPoint(2, 50)), 0);
  EXPECT_EQ(bar.OnMouseMove(0, CPoint(2, 150)), 0);
  EXPECT_EQ(bar.MoveRange(10), 0) << "the thumb covers the whole track";
  EXPECT_TRUE(owner.notifications.empty());
  Canvas canvas(10, 300);
  canvas.Fill(0xFFFFFFFF);
  bar.Draw(canvas.dc, CRect(0, 0, 10, 300));
  EXPECT_EQ(toolkit_test::InkBounds(canvas, CRect(0, 0, 10, 300), 0xFFFFFFFF, 2), CRect());
}

// The library's pictures through a window's image cache, sliced as each direction slices them.
class ScrollLooks : public testing::Test {
 protected:
  // Each test gets a window with the bar picture ids set before any bar is attached.
  void SetUp() override { window.SetScrollResID(102, 101); }
  Zelvo::PaintManager window;
  RecordingOwner owner;
};

// SetImage fails while a bar has no window. SetManager alone is enough for each bar to take its
// pictures, sliced across for the vertical bar and down for the horizontal one.
TEST_F(ScrollLooks, BarsTakeTheLibraryPicturesWhenTheyMeetTheirWindow) {
  Zelvo::CScrollVertical down(&owner, 1, CRect(0, 0, 5, 300), TRUE);
  Zelvo::CScrollHorizontal across(&owner, 2, CRect(0, 0, 300, 5), TRUE);
  EXPECT_FALSE(down.SetImage(102, L"PNG", 4)) << "no window yet";
  down.SetManager(&window);
  across.SetManager(&window);
  EXPECT_EQ(down.GetImageSize(), CSize(4, 72)) << "a third of the width, the whole height";
  EXPECT_EQ(across.GetImageSize(), CSize(22, 5)) << "the whole width, a quarter of the height";
  EXPECT_EQ(across.GetSliceHeight(), 5);
}

// Pixels of the vertical bar: slice 0 is a faint line, slice 1 the light (pointer) thumb and
// slice 2 the dark thumb.
TEST_F(ScrollLooks, VerticalThumbShowsTheLookOfItsState) {
  // At rest the vertical thumb covers y 0 … 99, so (2, 50) and (2, 3) are thumb pixels and (2,
  // 200) is track; colours are matched within 8 per channel.
  Zelvo::CScrollVertical bar(&owner, 1, CRect(0, 0, 5, 300), TRUE);
  bar.SetManager(&window);
  Canvas canvas(5, 300);
  canvas.Fill(0xFFFFFFFF);
  bar.Draw(canvas.dc, CRect(0, 0, 5, 300));
  EXPECT_LE(ChannelDistance(canvas.At(2, 50), 0xFF5F6775), 8) << "dark thumb, in its stretched middle";
  EXPECT_LE(ChannelDistance(canvas.At(2, 3), 0xFF5F6775), 8) << "cap of the thumb";
  const std::uint32_t track = canvas.At(2, 200);
  EXPECT_GT(ChannelDistance(track, 0xFFFFFFFF), 20) << "the track line shows";
  EXPECT_LT(ChannelDistance(track, 0xFFFFFFFF), 60) << "faintly";
  // The pointer over the thumb: the light look.
  bar.OnMouseMove(0, CPoint(2, 50));
  EXPECT_EQ(bar.GetThumbState(), 1);
  canvas.Fill(0xFFFFFFFF);
  bar.Draw(canvas.dc, CRect(0, 0, 5, 300));
  EXPECT_LE(ChannelDistance(canvas.At(2, 50), 0xFF9AA3B0), 8);
  EXPECT_EQ(canvas.At(2, 200), track) << "the track is the same";
}

// At position 1000 the thumb spans x 200 … 299. The track is drawn on row 2 alone, so row 1 stays
// white.
TEST_F(ScrollLooks, HorizontalBarDrawsALineAndTheThumbRowOfItsState) {
  Zelvo::CScrollHorizontal bar(&owner, 2, CRect(0, 0, 300, 5), TRUE);
  bar.SetManager(&window);
  bar.SetScrollCurrentPos(1000);  // thumb 200 … 300
  Canvas canvas(300, 5);
  canvas.Fill(0xFFFFFFFF);
  bar.Draw(canvas.dc, CRect(0, 0, 300, 5));
  // The track: 0xC8141414 over white at half the height, only there.
  const std::uint32_t line = toolkit_test::ConstantBlend(0xFF141414, 0xFFFFFFFF, 0xC8);
  EXPECT_LE(ChannelDistance(canvas.At(50, 2), line), 2);
  EXPECT_EQ(canvas.At(50, 1), 0xFFFFFFFFu);
  EXPECT_LE(ChannelDistance(canvas.At(250, 2), 0xFF5F6775), 8) << "row 1: the thumb at rest";
  // Pressing on the thumb sets state 2, drawn darker than the resting thumb.
  bar.OnLButtonDown(0, CPoint(250, 2));
  EXPECT_EQ(bar.GetThumbState(), 2);
  canvas.Fill(0xFFFFFFFF);
  bar.Draw(canvas.dc, CRect(0, 0, 300, 5));
  EXPECT_LE(ChannelDistance(canvas.At(250, 2), 0xFF3D4450), 8) << "row 3: dragged";
}

}  // namespace
