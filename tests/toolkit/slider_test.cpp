// The two sliders on their own: the thumb for a value, values set by the owner, the wheel, an
// empty range (minimum equal to the maximum), the percentage, and both looks read back.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "control_pixels.h"
#include "control_probe.h"
#include "toolkit/controls/mslider.h"
#include "toolkit/core/manager.h"
#include "toolkit/window/paint_manager.h"

using toolkit_test::Canvas;
using toolkit_test::CountNear;
using toolkit_test::RecordingOwner;
using toolkit_test::SkinFixtures;
using toolkit_test::WritePng;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

TEST(SliderTest, ThumbSitsAtTheValuesShareOfTheTrack) {
  RecordingOwner owner;
  Zelvo::MSlider slider(&owner, 4, CRect(10, 20, 226, 40), TRUE, TRUE);  // 216 wide: track 200
  EXPECT_EQ(slider.GetThumbRect(), CRect(10, 20, 26, 36));
  slider.SetProgress(50);
  EXPECT_EQ(slider.GetThumbRect().left, 110);
  EXPECT_TRUE(owner.notifications.empty()) << "the owner's own change is not reported";
  Zelvo::MSlider2 thin(&owner, 5, CRect(0, 0, 262, 20), TRUE, TRUE);  // track 262 − 2 − 60
  thin.SetProgress(100);
  EXPECT_EQ(thin.GetThumbRect(), CRect(200, 0, 202, 8));
}

struct SetCase {
  const char* name;
  int minimum, maximum, start, value;
  int want;
  int wantThumbLeft;
};

TEST(SliderTest, SetProgressIgnoresNegativesCutsAtTheMaximumAndAllowsBelowTheMinimum) {
  const SetCase cases[] = {
      {"within", 0, 100, 0, 25, 25, 50},
      {"above the maximum", 0, 100, 0, 150, 100, 200},
      {"negative", 0, 100, 40, -3, 40, 80},
      {"below the minimum: thumb at the start", 10, 100, 50, 5, 5, 0},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOwner owner;
    Zelvo::MSlider slider(&owner, 4, CRect(0, 0, 216, 20), TRUE, TRUE);
    slider.SetProgress(c.start);
    slider.SetMinProgress(c.minimum);
    slider.SetMaxProgress(c.maximum);
    EXPECT_EQ(slider.SetProgress(c.value), c.want);
    EXPECT_EQ(slider.GetThumbRect().left, c.wantThumbLeft);
  }
}

struct WheelCase {
  int value;
  UINT direction;  // 1 towards the user
  int want;
  bool notified;
};

TEST(SliderTest, WheelStepsOneUnitWithinTheBoundsAndReportsChanges) {
  const WheelCase cases[] = {
      {0, 1, 0, false}, {50, 1, 49, true}, {50, 0, 51, true}, {100, 0, 100, false}, {99, 0, 100, true},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " dir " + std::to_string(c.direction));
    RecordingOwner owner;
    Zelvo::MSlider2 slider(&owner, 6, CRect(0, 0, 262, 20), TRUE, TRUE);
    slider.SetProgress(c.value);
    EXPECT_EQ(slider.OnScroll(1, c.direction, CPoint(10, 10)), 1);
    EXPECT_EQ(slider.GetProgress(), c.want);
    ASSERT_EQ(owner.notifications.size(), c.notified ? 1u : 0u);
    if (c.notified) {
      EXPECT_EQ(owner.notifications[0].code, 2u);
    }
  }
}

TEST(SliderTest, PercentOfTheRange) {
  RecordingOwner owner;
  Zelvo::MSlider2 slider(&owner, 6, CRect(0, 0, 262, 20), TRUE, TRUE);
  slider.SetMaxProgress(200);
  slider.SetProgress(30);
  EXPECT_EQ(slider.PercentText(), CString(L"15%"));
}

// A minimum equal to the maximum: no division, the thumb at the start, the value the minimum.
TEST(SliderTest, AnEmptyRangeNeitherDividesNorMovesTheThumb) {
  RecordingOwner owner;
  Zelvo::MSlider slider(&owner, 4, CRect(0, 0, 216, 20), TRUE, TRUE);
  Zelvo::MSlider2 thin(&owner, 5, CRect(0, 30, 262, 50), TRUE, TRUE);
  for (Zelvo::MSliderBase* s : {static_cast<Zelvo::MSliderBase*>(&slider), static_cast<Zelvo::MSliderBase*>(&thin)}) {
    s->SetMinProgress(40);
    s->SetMaxProgress(40);
    EXPECT_EQ(s->SetProgress(40), 40);
    EXPECT_EQ(s->GetThumbRect().left, 0);
    EXPECT_EQ(s->MoveThumbPos(CPoint(150, s->GetRect().top + 5)), 40);
    EXPECT_EQ(s->OnScroll(1, 0, CPoint(5, s->GetRect().top + 5)), 1);
    EXPECT_EQ(s->GetProgress(), 40);
  }
  EXPECT_EQ(thin.PercentText(), CString(L"0%"));
  Canvas canvas(262, 50);
  canvas.Fill(kBlack);
  slider.Draw(canvas.dc, CRect(0, 0, 262, 50));
  thin.Draw(canvas.dc, CRect(0, 0, 262, 50));
  EXPECT_EQ(CountNear(canvas, CRect(0, 0, 216, 20), kWhite, 0), 0) << "no fill and no thumb";
  EXPECT_EQ(canvas.At(100, 9), 0xFF888888u) << "the track still shows";
}

// MSlider at 50 of 0 … 100, 216 × 20: grey track rows 8 … 11, white fill to x 100 and a white
// disc of 16 pixels at x 100 … 116, y 2 … 18.
TEST(SliderTest, FlatLookTrackFillAndRoundThumb) {
  RecordingOwner owner;
  Zelvo::MSlider slider(&owner, 4, CRect(0, 0, 216, 20), TRUE, TRUE);
  slider.SetProgress(50);
  Canvas canvas(216, 20);
  canvas.Fill(kBlack);
  slider.Draw(canvas.dc, CRect(0, 0, 216, 20));
  EXPECT_EQ(canvas.At(50, 9), kWhite) << "fill";
  EXPECT_EQ(canvas.At(160, 9), 0xFF888888u) << "track";
  EXPECT_EQ(canvas.At(160, 7), kBlack) << "above the track";
  EXPECT_EQ(canvas.At(108, 4), kWhite) << "the disc above the track";
  EXPECT_EQ(canvas.At(108, 16), kWhite) << "and below it";
  EXPECT_EQ(canvas.At(101, 3), kBlack) << "a disc, not a square";
  // Above the track the disc is at its widest on row 7, more than half covering x 100 and 115.
  EXPECT_EQ(toolkit_test::InkBounds(canvas, CRect(90, 0, 130, 8), kBlack, 128), CRect(100, 2, 116, 8));
}

// MSlider2 at 50 of 0 … 100, 262 × 20: a one-pixel line at y 9 and 200 long, the selection
// colour over half of the 198 pixels the thumb bar travels, and the 2 × 16 grey bar at x 99.
TEST(SliderTest, ThinLookLineSelectionThumbAndPercentage) {
  RecordingOwner owner;
  Zelvo::MSlider2 slider(&owner, 6, CRect(0, 0, 262, 20), TRUE, TRUE);
  slider.SetProgress(50);
  Canvas canvas(262, 20);
  canvas.Fill(kBlack);
  slider.Draw(canvas.dc, CRect(0, 0, 262, 20));
  const std::uint32_t select = Zelvo::Manager::GetSelectColor().GetValue();
  EXPECT_EQ(CountNear(canvas, CRect(0, 0, 262, 20), select, 0), 99) << "x 0 … 98 of row 9";
  EXPECT_EQ(canvas.At(50, 9), select);
  EXPECT_EQ(canvas.At(150, 9), 0xFF6F6F6Fu) << "the rest of the line";
  EXPECT_EQ(CountNear(canvas, CRect(99, 2, 101, 18), 0xFF6F6F6Fu, 0), 32) << "the thumb bar";
  EXPECT_EQ(canvas.At(210, 9), kBlack) << "the line stops short of the percentage";
  EXPECT_EQ(canvas.At(150, 8), kBlack);
}

// Pictures are kept but not drawn: the skin with its count over one slice and half the height,
// the thumb picture giving its size only to a thumb that has none.
TEST(SliderTest, PicturesAreKeptWithTheirSizes) {
  SkinFixtures skins("slider");
  WritePng(skins.Path("skin.png"), 30, 20, [](int, int) { return 0xFF102030u; });
  WritePng(skins.Path("thumb.png"), 12, 10, [](int, int) { return 0xFF405060u; });
  Zelvo::PaintManager window;
  RecordingOwner owner;
  Zelvo::MSlider slider(&owner, 4, CRect(0, 0, 216, 20), TRUE, TRUE);
  EXPECT_FALSE(slider.SetImage(skins.Name("skin.png").c_str(), 3)) << "no window yet";
  slider.SetManager(&window);
  ASSERT_TRUE(slider.SetImage(skins.Name("skin.png").c_str(), 3));
  EXPECT_EQ(slider.GetImageSize(), CSize(30, 10));
  EXPECT_EQ(slider.GetImageCount(), 3);
  EXPECT_FALSE(slider.SetThumbImage(skins.Name("missing.png").c_str()));
  ASSERT_TRUE(slider.SetThumbImage(skins.Name("thumb.png").c_str()));
  slider.SetProgress(100);
  EXPECT_EQ(slider.GetThumbRect(), CRect(200, 0, 216, 16)) << "the thumb keeps its 16 × 16";
  Canvas canvas(216, 20);
  canvas.Fill(kBlack);
  slider.Draw(canvas.dc, CRect(0, 0, 216, 20));
  EXPECT_EQ(CountNear(canvas, CRect(0, 0, 216, 20), 0xFF102030u, 4), 0);
  EXPECT_EQ(CountNear(canvas, CRect(0, 0, 216, 20), 0xFF405060u, 4), 0);
}

}  // namespace
