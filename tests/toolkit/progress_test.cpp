// The progress bar: values and their bounds, running on timer ticks, a maximum of 0 or below,
// the text, and its three looks read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "control_pixels.h"
#include "control_probe.h"
#include "toolkit/controls/mprogress.h"
#include "toolkit/window/paint_manager.h"

using toolkit_test::Canvas;
using toolkit_test::ChannelDistance;
using toolkit_test::CountNear;
using toolkit_test::RecordingOwner;
using toolkit_test::SkinFixtures;
using toolkit_test::WritePng;

namespace {

// Colour of the plain look's progress band, as the pixel counts below show.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFFE100;

// One SetProgress case: enabled state, maximum, starting value, value passed, expected result and
// whether the owner should see a repaint.
struct SetCase {
  const char* name;
  BOOL enabled;
  int maximum;
  int start;
  int value;
  int want;
  bool repaint;
};

TEST(ProgressTest, SetProgressKeepsWithinTheMaximumAndIgnoresWhatItMust) {
  // Above the maximum clamps to it; a negative value is ignored; an unchanged value does not
  // repaint; 0 lies within the range; a disabled bar keeps its value.
  const SetCase cases[] = {
      {"above the maximum", TRUE, 100, 0, 150, 100, true},
      {"negative", TRUE, 100, 40, -1, 40, false},
      {"unchanged", TRUE, 100, 40, 40, 40, false},
      {"within", TRUE, 100, 40, 0, 0, true},
      {"disabled", FALSE, 100, 40, 70, 40, false},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOwner owner;
    Zelvo::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), TRUE, TRUE);
    bar.SetMaxProgress(c.maximum);
    // The start is set while the bar is still enabled, so the disabled case begins at 40.
    bar.SetProgress(c.start);
    bar.SetEnabled(c.enabled);
    // Repaints from the setup are dropped, so only the call under test counts.
    owner.repaints.clear();
    EXPECT_EQ(bar.SetProgress(c.value), c.want);
    EXPECT_EQ(bar.GetProgress(), c.want);
    EXPECT_EQ(!owner.repaints.empty(), c.repaint);
    if (c.repaint) {
      // A repaint from SetProgress asks for an immediate refresh.
      EXPECT_TRUE(owner.repaints[0].refresh);
    }
  }
}

TEST(ProgressTest, SetRunStoresAValueWithinTheRangeAndRepaintsOnChange) {
  RecordingOwner owner;
  Zelvo::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), TRUE, TRUE);
  // Starting the run also stores the value 30 and repaints once.
  EXPECT_TRUE(bar.SetRun(TRUE, 30));
  EXPECT_EQ(bar.GetProgress(), 30);
  EXPECT_EQ(owner.repaints.size(), 1u);
  // 101 lies outside the range, yet the call still returns TRUE and the progress stays at 30.
  EXPECT_TRUE(bar.SetRun(TRUE, 101)) << "out of range: the progress stays";
  EXPECT_EQ(bar.GetProgress(), 30);
  EXPECT_EQ(owner.repaints.size(), 1u) << "nothing changed";
  bar.SetEnabled(FALSE);
  // A disabled bar returns its running flag unchanged, TRUE, instead of stopping.
  EXPECT_TRUE(bar.SetRun(FALSE, 0)) << "disabled: the running flag as it was";
  EXPECT_EQ(bar.GetProgress(), 30);
}

TEST(ProgressTest, RunningWalksEveryValueOnceIn30TicksOfAMaximumOf10) {
  RecordingOwner owner;
  Zelvo::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), TRUE, TRUE);
  bar.SetMaxProgress(10);
  // OnTimer returns 0 while the bar is not running.
  EXPECT_EQ(bar.OnTimer(), 0) << "not running";
  bar.SetRun(TRUE, 0);
  std::vector<int> seen;
  int steps = 0;
  for (int tick = 0; tick < 30; ++tick) {
    if (bar.OnTimer()) {
      ++steps;
      seen.push_back(bar.GetProgress());
    }
  }
  // Thirty ticks give ten steps, one on every third tick; the tenth step wraps to 0 instead of
  // reaching the maximum of 10.
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  bar.SetVisible(FALSE);
  // A hidden bar's OnTimer returns 0 and leaves the value where it was.
  for (int tick = 0; tick < 6; ++tick) EXPECT_EQ(bar.OnTimer(), 0) << "hidden bars stand still";
  EXPECT_EQ(bar.GetProgress(), 0);
}

TEST(ProgressTest, TextShowsThePercentOnlyForAMaximumOf100) {
  RecordingOwner owner;
  Zelvo::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), TRUE, TRUE);
  bar.SetTitle(L"Fan ");
  bar.SetProgress(42);
  // The title is a prefix; the percent sign follows only for a maximum of 100, so a maximum of 200
  // shows the bare number.
  EXPECT_EQ(bar.ProgressText(), CString(L"Fan 42%"));
  bar.SetMaxProgress(200);
  EXPECT_EQ(bar.ProgressText(), CString(L"Fan 42"));
}

// Plain look: a line 2 pixels above the bottom and a filled band of 3 pixels for the progress.
TEST(ProgressTest, PlainLookFillsTheShareOfTheWidth) {
  RecordingOwner owner;
  Zelvo::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), TRUE, TRUE);
  bar.SetProgress(25);
  Canvas canvas(200, 20);
  canvas.Fill(kWhite);
  bar.Draw(canvas.dc, CRect(0, 0, 200, 20));
  // 25 of 100 over a width of 200 is 50 columns; times the band's 3 rows (17 to 19) that makes 150
  // yellow pixels.
  EXPECT_EQ(CountNear(canvas, CRect(0, 17, 200, 20), kYellow, 0), 50 * 3);
  EXPECT_EQ(canvas.At(49, 18), kYellow);
  // Column 50 is the first one past the fill.
  EXPECT_NE(canvas.At(50, 18), kYellow);
  EXPECT_EQ(canvas.At(100, 5), kWhite) << "above the band the background shows";
}

// A maximum lowered below the progress fills the whole width; one of 0 or below fills nothing
// (the share would divide by it) and still draws the rest.
TEST(ProgressTest, MaximumBelowTheProgressOrNotPositive) {
  struct Case {
    int maximum;
    int wantYellow;
  };
  // A maximum of 50 under a progress of 80 fills all 200 × 3 band pixels; 0 and -10 fill none.
  for (const Case& c : {Case{50, 200 * 3}, Case{0, 0}, Case{-10, 0}}) {
    SCOPED_TRACE(c.maximum);
    RecordingOwner owner;
    Zelvo::MProgress bar(&owner, 3, CRect(0, 0, 200, 20), TRUE, TRUE);
    bar.SetProgress(80);
    owner.repaints.clear();
    bar.SetMaxProgress(c.maximum);
    // SetMaxProgress neither repaints nor clamps the stored progress.
    EXPECT_TRUE(owner.repaints.empty()) << "a plain accessor";
    EXPECT_EQ(bar.GetProgress(), 80);
    Canvas canvas(200, 20);
    canvas.Fill(kWhite);
    bar.EnableShowText(TRUE);
    bar.Draw(canvas.dc, CRect(0, 0, 200, 20));
    EXPECT_EQ(CountNear(canvas, CRect(0, 0, 200, 20), kYellow, 0), c.wantYellow);
    // InkBounds finds what differs from white, within a tolerance of 4, in the bottom rows; the
    // line must span more than 150 columns.
    EXPECT_GT(toolkit_test::InkBounds(canvas, CRect(0, 17, 200, 20), kWhite, 4).Width(), 150) << "the line";
    // Running past such a maximum starts again at 0.
    bar.SetRun(TRUE, -1);
    bar.SetTicksPerStep(1);
    bar.OnTimer();
    EXPECT_EQ(bar.GetProgress(), 0);
  }
}

class ProgressImages : public testing::Test {
 protected:
  // Every test of this fixture writes its files under the prefix "progress".
  ProgressImages() : skins("progress") {
    // A foreground whose columns each have their own red value, so a cut and a squeeze differ.
    WritePng(skins.Path("fore.png"), 40, 10, [](int x, int) { return 0xFF000000u | (static_cast<unsigned>(x * 6) << 16); });
    WritePng(skins.Path("back.png"), 40, 10, [](int, int) { return 0xFF0000C0u; });
    // Two slices: the track (green) and the fill (blue).
    WritePng(skins.Path("slices.png"), 20, 14, [](int x, int) { return x < 10 ? 0xFF00A000u : 0xFF0000FFu; });
  }
  SkinFixtures skins;
  Zelvo::PaintManager window;
  RecordingOwner owner;
};

TEST_F(ProgressImages, ANarrowFillCutsTheForegroundInsteadOfSqueezingIt) {
  Zelvo::MProgress bar(&owner, 3, CRect(0, 0, 200, 10), TRUE, TRUE);
  // The picture cannot load before the bar has a window's manager.
  EXPECT_FALSE(bar.SetForeGroundImage(CString(skins.Name("fore.png").c_str()))) << "no window yet";
  bar.SetManager(&window);
  ASSERT_TRUE(bar.SetForeGroundImage(CString(skins.Name("fore.png").c_str())));
  ASSERT_TRUE(bar.SetBackGroundImage(CString(skins.Name("back.png").c_str())));
  // A missing file returns false and keeps the background picture set before it.
  EXPECT_FALSE(bar.SetBackGroundImage(CString(skins.Name("missing.png").c_str())));
  bar.SetProgress(3);  // 200 × 3 / 100 = 6 pixels, under the 12-pixel border
  Canvas canvas(200, 10);
  canvas.Fill(kWhite);
  bar.Draw(canvas.dc, CRect(0, 0, 200, 10));
  for (int x = 0; x < 6; ++x) {
    // A cut shows foreground column x, whose red value is x × 6, at canvas column x; squeezing 40
    // columns into 6 would show other columns. Each channel may differ by up to 2.
    EXPECT_LE(ChannelDistance(canvas.At(x, 5), 0xFF000000u | (static_cast<unsigned>(x * 6) << 16)), 2) << x;
  }
  EXPECT_EQ(canvas.At(100, 5), 0xFF0000C0u) << "the background picture kept after the missing one";
}

TEST_F(ProgressImages, SkinSlicesDrawTrackAndFillInTheBarHeight) {
  Zelvo::MProgress bar(&owner, 3, CRect(0, 0, 100, 20), TRUE, TRUE);
  bar.SetManager(&window);
  // Two slices 10 pixels wide: the green track first, then the blue fill.
  ASSERT_TRUE(bar.SetImage(skins.Name("slices.png").c_str(), 2));
  bar.SetProgress(40);
  Canvas canvas(100, 20);
  canvas.Fill(kWhite);
  bar.Draw(canvas.dc, CRect(0, 0, 100, 20));
  // 40 percent of 100 pixels fills up to column 40, so column 20 is fill and column 70 is track.
  EXPECT_EQ(canvas.At(20, 7), 0xFF0000FFu) << "fill";
  EXPECT_EQ(canvas.At(70, 7), 0xFF00A000u) << "track";
  // The slices are 14 pixels high and are drawn at that height in the 20-pixel bar, so the white
  // background shows below them.
  EXPECT_EQ(canvas.At(70, 16), kWhite) << "below the 14-pixel bar";
}

}  // namespace
