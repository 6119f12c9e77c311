// MRender, read back pixel by pixel: nine-part frames, alpha ramps, the corner fade, gradients,
// text bounds, origins and image fitting.
#include <gtest/gtest.h>

#include <cmath>

#include "canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "toolkit/core/mrender.h"
#include "toolkit/core/mrender_entry_points.h"
#include "toolkit/core/toolkit_state.h"

using toolkit_test::Canvas;
using toolkit_test::ConstantBlend;
using Zelvo::MRender;

namespace {

// Piece colours of a 3 × 3 grid of 3-pixel blocks; slice 0 and slice 1 differ in blue.
std::uint32_t PieceColour(int column, int row, int slice) {
  // Each channel encodes one coordinate, so a read-back pixel names its piece: red is column × 100
  // + 20, green is row × 100 + 20, blue is 0x40 or 0xC0 for slice 0 or 1, and alpha is always
  // 0xFF. Column 2, row 1, slice 1 gives 0xFFDC78C0.
  return 0xFF000000u | static_cast<std::uint32_t>(column * 100 + 20) << 16 |
         static_cast<std::uint32_t>(row * 100 + 20) << 8 | static_cast<std::uint32_t>(0x40 + slice * 0x80);
}

// Two 9 × 9 slices side by side, each a 3 × 3 grid of 3 × 3 blocks.
std::unique_ptr<Gdiplus::Bitmap> NineGridImage() {
  // The 18 × 9 bitmap holds slice 0 in x 0 … 8 and slice 1 in x 9 … 17.
  auto image = std::make_unique<Gdiplus::Bitmap>(18, 9);
  for (int y = 0; y < 9; ++y) {
    // x / 9 picks the slice, (x % 9) / 3 the column within it and y / 3 the row, so pixel (13, 7)
    // is slice 1, column 1, row 2.
    for (int x = 0; x < 18; ++x) image->SetPixel(x, y, Gdiplus::Color(PieceColour((x % 9) / 3, y / 3, x / 9)));
  }
  return image;
}

// Maps a destination coordinate to the source piece it should show: 0 inside the first low pixels,
// 2 inside the last high pixels, 1 between. The start test comes first, so in
// ExactlyTwoBordersWide (left 2, right 8) x 2 … 4 give 0, x 5 … 7 give 2, and no middle column
// exists.
int PieceIndex(int coordinate, int start, int end, int low, int high) {
  if (coordinate < start + low) return 0;
  if (coordinate >= end - high) return 2;
  return 1;
}

// One destination rectangle on the 60 × 50 canvas; name becomes the test's suffix.
struct FrameCase {
  const char* name;
  CRect dst;
  bool mid;  // the four-width form with every width 3
};

class NinePartFrameTest : public ::testing::TestWithParam<FrameCase> {};

// Every canvas pixel is checked. Outside dst the canvas must keep its initial 0; inside it must
// show the slice 1 piece chosen by PieceIndex on both axes, so corners stay 3 × 3 while edges and
// centre stretch.
TEST_P(NinePartFrameTest, CornersKeepTheirSizeEdgesAndCentreStretch) {
  const FrameCase& c = GetParam();
  Canvas canvas(60, 50);
  auto image = NineGridImage();
  {
    Gdiplus::Graphics graphics(canvas.dc);
    // Nearest-neighbour sampling makes each stretched pixel a copy of one source pixel, which lets
    // the loop below compare colours exactly.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    // State slice 1 of the image, border 3 (the blocks are 3 pixels).
    if (c.mid) {
      MRender::DrawImageFrameMID(graphics, image.get(), c.dst, 9, 0, 9, 9, 3, 3, 3, 3);
    } else {
      MRender::DrawImageFrame(graphics, image.get(), c.dst, 9, 0, 9, 9, 3);
    }
  }
  // ASSERT rather than EXPECT stops at the first wrong pixel instead of reporting thousands.
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 60; ++x) {
      // PtInRect excludes right and bottom, so for Wide (5, 5, 35, 29) x runs 5 … 34: 5 … 7 are
      // column 0, 8 … 31 column 1, 32 … 34 column 2.
      const bool inside = c.dst.PtInRect(CPoint(x, y));
      std::uint32_t expected = 0;
      if (inside) {
        expected = PieceColour(PieceIndex(x, c.dst.left, c.dst.right, 3, 3),
                               PieceIndex(y, c.dst.top, c.dst.bottom, 3, 3), 1);
      }
      ASSERT_EQ(canvas.At(x, y), expected) << "pixel " << x << "," << y;
    }
  }
}

// Wide stretches the 3-pixel middle to 24 × 18, ExactlyTwoBordersWide leaves no room for a middle
// column, and FourWidthsForm passes the same widths through DrawImageFrameMID; the lambda turns
// each name into the test name.
INSTANTIATE_TEST_SUITE_P(Frames, NinePartFrameTest,
                         ::testing::Values(FrameCase{"Wide", CRect(5, 5, 35, 29), false},
                                           FrameCase{"ExactlyTwoBordersWide", CRect(2, 2, 8, 40), false},
                                           FrameCase{"FourWidthsForm", CRect(10, 4, 50, 44), true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The source spans both slices, so the 3-wide left pieces come from slice 0's column 0 and the
// 6-wide right pieces from x 12 … 17, slice 1's columns 1 and 2. In the 30 × 30 destination those
// right pieces cover x 24 … 26 and 27 … 29.
TEST(NinePartFrameMidTest, UnequalWidthsKeepEachCornerSize) {
  Canvas canvas(40, 40);
  auto image = NineGridImage();
  {
    Gdiplus::Graphics graphics(canvas.dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    // The whole 18 × 9 image: left 3, top 3, right 6 (two blocks of slice 1), bottom 3.
    MRender::DrawImageFrameMID(graphics, image.get(), CRect(0, 0, 30, 30), 0, 0, 18, 9, 3, 3, 6, 3);
  }
  EXPECT_EQ(canvas.At(0, 0), PieceColour(0, 0, 0));
  EXPECT_EQ(canvas.At(24, 0), PieceColour(1, 0, 1)) << "the 6-wide top-right corner, unscaled";
  EXPECT_EQ(canvas.At(29, 2), PieceColour(2, 0, 1));
  EXPECT_EQ(canvas.At(24, 29), PieceColour(1, 2, 1));
  EXPECT_EQ(canvas.At(29, 29), PieceColour(2, 2, 1));
  EXPECT_EQ(canvas.At(1, 15), PieceColour(0, 1, 0)) << "left edge stretched";
  EXPECT_EQ(canvas.At(3, 3), PieceColour(1, 1, 0)) << "centre starts at the source's (3, 3)";
  // (30, 30) lies just outside the destination and stays 0.
  EXPECT_EQ(canvas.At(30, 30), 0u);
}

// ---------------------------------------------------------------- alpha ramps

struct RampCase {
  // from and to are transparency percentages at the first and last row; rows is the ramp's length
  // in pixels along either axis.
  int from, to, rows;
};

class AlphaRampTest : public ::testing::TestWithParam<RampCase> {};

// With a transparent destination and an opaque white source, each row's alpha is its opacity.
std::vector<int> RowOpacities(const RampCase& c, bool vertical, int* returned) {
  const int length = c.rows;
  const int width = vertical ? 3 : length;
  const int height = vertical ? length : 3;
  Canvas dst(width, height);
  Canvas src(width, height);
  src.Fill(0xFFFFFFFF);
  // The same rectangle serves as destination and source.
  const CRect rect(0, 0, width, height);
  *returned = vertical ? MRender::DrawVerticalTransition(dst.dc, src.dc, rect, rect, c.from, c.to)
                       : MRender::DrawHorizontalTransition(dst.dc, src.dc, rect, rect, c.from, c.to);
  std::vector<int> opacities;
  for (int i = 0; i < length; ++i) {
    // The returned value goes out through returned so the caller can compare it with the last
    // row's opacity.
    const std::uint32_t pixel = vertical ? dst.At(1, i) : dst.At(i, 1);
    opacities.push_back(static_cast<int>(pixel >> 24));
    EXPECT_EQ(pixel & 0xFF, pixel >> 24) << "white blended at its opacity";
  }
  return opacities;
}

TEST_P(AlphaRampTest, TransparencyRunsLinearlyFromFirstToLastRowAndColumn) {
  const RampCase& c = GetParam();
  const int lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
  // e is the opacity at the lower transparency and f at the higher one. g is the per-row step;
  // dividing by rows rather than rows − 1 makes the last row stop one step short of the far end.
  const int e = static_cast<int>(255 - lo * 255.0 / 100);
  const int f = static_cast<int>((100 - hi) * 255.0 / 100);
  const double g = (e - f) / static_cast<double>(c.rows);
  std::vector<int> expected;
  // The ramp starts at e and falls when from < to, otherwise starts at f and rises. For {30, 60,
  // 9}: e = 178, f = 102, g = 8.44, so rows run 178, 169 … 110.
  for (int i = 0; i < c.rows; ++i) expected.push_back(static_cast<int>(c.from < c.to ? e - i * g : f + i * g) & 0xFF);
  // Both orientations must give the same ramp and return the last row's opacity.
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    int returned = -1;
    EXPECT_EQ(RowOpacities(c, vertical, &returned), expected);
    EXPECT_EQ(returned, expected.back());
  }
}

// Cases: a flat ramp, a full 0 → 100 ramp over 256 rows, its reverse, and a partial ramp.
INSTANTIATE_TEST_SUITE_P(Ramps, AlphaRampTest,
                         ::testing::Values(RampCase{80, 80, 7}, RampCase{0, 100, 256}, RampCase{100, 0, 40},
                                           RampCase{30, 60, 9}));

// 80 % transparency gives 255 − 204 = 51 on every row. The 256-row ramp steps by 255 / 256, so row
// 1 is int(254.004) = 254, row 128 is int(127.5) = 127 and row 255 is int(0.996) = 0.
TEST(AlphaRampTest2, DocumentedCheckpoints) {
  int returned = 0;
  const std::vector<int> flat = RowOpacities({80, 80, 5}, true, &returned);
  EXPECT_EQ(flat, std::vector<int>(5, 51));
  const std::vector<int> full = RowOpacities({0, 100, 256}, true, &returned);
  EXPECT_EQ(full.front(), 255);
  EXPECT_EQ(full[1], 254);
  EXPECT_EQ(full[128], 127);
  EXPECT_EQ(full.back(), 0);
}

// Over an opaque black destination the flat 80 % ramp must give exactly ConstantBlend of the
// orange source at 51, and the call returns that opacity.
TEST(AlphaRampTest2, BlendsOverAnOpaqueBackground) {
  Canvas dst(4, 4);
  Canvas src(4, 4);
  dst.Fill(0xFF000000);
  src.Fill(0xFFFF8000);
  const CRect rect(0, 0, 4, 4);
  EXPECT_EQ(MRender::DrawVerticalTransition(dst.dc, src.dc, rect, rect, 80, 80), 51);
  EXPECT_EQ(dst.At(2, 3), ConstantBlend(0xFFFF8000, 0xFF000000, 51));
}

// A zero-height or zero-width rectangle returns 255 from both directions.
TEST(AlphaRampTest2, EmptyRectangleReturnsOpaque) {
  Canvas dst(4, 4);
  Canvas src(4, 4);
  EXPECT_EQ(MRender::DrawVerticalTransition(dst.dc, src.dc, CRect(0, 0, 4, 0), CRect(0, 0, 4, 0), 0, 100), 255);
  EXPECT_EQ(MRender::DrawHorizontalTransition(dst.dc, src.dc, CRect(0, 0, 0, 4), CRect(0, 0, 0, 4), 0, 100), 255);
}

// The faded square has side size at the rectangle's bottom-right corner, here x 7 … 11 and y 5 …
// 9. Its opacity falls by 255 / size = 51 per pixel of distance from the square's top-left point,
// with distance capped at size; every other pixel stays 0.
TEST(CornerFadeTest, BottomRightSquareFadesWithDistance) {
  const int size = 5;
  Canvas dst(12, 10);
  Canvas src(12, 10);
  src.Fill(0xFFFFFFFF);
  MRender::DrawRightBottomTransition(dst.dc, src.dc, CRect(0, 0, 12, 10), size, 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) {
      // i and j are offsets inside the square. For (9, 8) they are 2 and 3: distance √13 = 3.61,
      // opacity int(255 − 183.9) = 71. (11, 9) is over 5 away and gets 0.
      const int i = x - (12 - size), j = y - (10 - size);
      std::uint32_t expected = 0;
      if (i >= 0 && j >= 0) {
        const double distance = std::min(static_cast<double>(size), std::sqrt(static_cast<double>(i * i + j * j)));
        const int opacity = static_cast<int>(255 - 255.0 / size * distance);
        expected = ConstantBlend(0xFFFFFFFF, 0, static_cast<std::uint32_t>(opacity));
      }
      ASSERT_EQ(dst.At(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(dst.At(7, 5) >> 24, 255u) << "the square's top-left point is fully opaque";
}

// ---------------------------------------------------------------- gradients

class GradientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Zelvo::DrawEntryPoints();  // resolve first, so the override below sticks
    // saved_ holds the resolved pointer so TearDown can restore it for the tests that follow.
    saved_ = Zelvo::ToolkitState().gradientFill;
  }
  void TearDown() override { Zelvo::ToolkitState().gradientFill = saved_; }
  // With the pointer null, DrawGradient uses solid GDI bands instead, as the band test below
  // expects.
  void WithoutGradientFill() { Zelvo::ToolkitState().gradientFill = nullptr; }

 private:
  // The signature matches GradientFill's, whose slot in ToolkitState this saves.
  BOOL (*saved_)(HDC, TRIVERTEX*, ULONG, void*, ULONG, ULONG) = nullptr;
};

// true selects a vertical gradient. Over 11 rows the first row is exactly the first colour, the
// last exactly the second, and row 5 lies halfway, each channel within 1 of 0x7F.
TEST_F(GradientTest, GradientFillRunsFromTheFirstColourToTheSecond) {
  Canvas canvas(4, 11);
  MRender::DrawGradient(canvas.dc, RECT{0, 0, 4, 11}, 0xFFFF0000, 0xFF0000FF, true, 64);
  EXPECT_EQ(canvas.At(2, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(2, 10), 0xFF0000FFu);
  EXPECT_LE(toolkit_test::ChannelDistance(canvas.At(2, 5), 0xFF7F007Fu), 1) << "halfway between the colours";
  Canvas horizontal(11, 2);
  // false runs the gradient across: green at column 0, black at column 10.
  MRender::DrawGradient(horizontal.dc, RECT{0, 0, 11, 2}, 0xFF00FF00, 0xFF000000, false, 64);
  EXPECT_EQ(horizontal.At(0, 1), 0xFF00FF00u);
  EXPECT_EQ(horizontal.At(10, 1), 0xFF000000u);
}

// The table makes the band count the largest power of two not above steps, capped at 64. Each band
// is bandHeight = 128 / bands rows of one solid colour, with red falling and blue rising by equal
// shares.
TEST_F(GradientTest, WithoutGradientFillSolidBandsFollowTheStepCount) {
  WithoutGradientFill();
  struct Case {
    int steps;
    int bands;
  };
  for (const Case& c : {Case{2, 2}, Case{4, 4}, Case{7, 4}, Case{8, 8}, Case{63, 32}, Case{64, 64}, Case{500, 64}}) {
    SCOPED_TRACE(c.steps);
    Canvas canvas(3, 128);
    MRender::DrawGradient(canvas.dc, RECT{0, 0, 3, 128}, 0xFFFF0000, 0xFF0000FF, true, c.steps);
    const int bandHeight = 128 / c.bands;
    for (int band = 0; band < c.bands; ++band) {
      // With 4 bands, band 1 holds red 255 × 2 / 3 = 170 and blue 85 on rows 32 … 63; both ends of
      // each band are checked below.
      const std::uint32_t red = static_cast<std::uint32_t>(255 * (c.bands - 1 - band) / (c.bands - 1));
      const std::uint32_t blue = static_cast<std::uint32_t>(255 * band / (c.bands - 1));
      // GDI fills leave alpha 0.
      const std::uint32_t expected = red << 16 | blue;
      EXPECT_EQ(canvas.At(1, band * bandHeight), expected) << "band " << band;
      EXPECT_EQ(canvas.At(1, band * bandHeight + bandHeight - 1), expected) << "band " << band;
    }
  }
}

// Both colours carry alpha 0x80, so the mean is 128, and on both paths the drawn gradient is
// blended over opaque black at that weight.
TEST_F(GradientTest, MeanAlphaBelowOpaqueBlendsTheGradient) {
  for (bool withGradientFill : {true, false}) {
    SCOPED_TRACE(withGradientFill);
    if (!withGradientFill) WithoutGradientFill();
    Canvas canvas(2, 2);
    canvas.Fill(0xFF000000);
    MRender::DrawGradient(canvas.dc, RECT{0, 0, 2, 2}, 0x80FFFFFF, 0x80FFFFFF, true, 2);
    // The gradient's white pixels carry the vertices' alpha (GradientFill) or none (GDI bands);
    // they are then blended with the mean alpha 128.
    const std::uint32_t gradientPixel = withGradientFill ? 0x80FFFFFF : 0x00FFFFFF;
    EXPECT_EQ(canvas.At(0, 0), ConstantBlend(gradientPixel, 0xFF000000, 128));
  }
}

// Alphas 0x01 and 0x00 give a mean of 0, and the call leaves the background untouched.
TEST_F(GradientTest, TransparentMeanDrawsNothing) {
  Canvas canvas(2, 2);
  canvas.Fill(0xFF102030);
  MRender::DrawGradient(canvas.dc, RECT{0, 0, 2, 2}, 0x01FFFFFF, 0x00FFFFFF, true, 2);
  EXPECT_EQ(canvas.At(0, 0), 0xFF102030u);
}

// ---------------------------------------------------------------- placing and measuring

TEST(PlacementTest, OriginPoints) {
  // The last two arguments pick the alignment: 1 centres and 2 right-aligns horizontally, 4
  // centres and 8 bottom-aligns vertically, and 0 or the other values tested keep left and top.
  // Centring 20 × 10 in 100 × 40 gives ((100 − 20) / 2, (40 − 10) / 2) = (40, 15).
  EXPECT_EQ(MRender::GetOriginPoint(100, 40, 20, 10, 1, 4), CPoint(40, 15));
  EXPECT_EQ(MRender::GetOriginPoint(CRect(10, 10, 110, 50), 20, 10, 1, 4), CPoint(50, 27));
  EXPECT_EQ(MRender::GetOriginPoint(100, 40, 20, 10, 2, 8), CPoint(80, 30));
  EXPECT_EQ(MRender::GetOriginPoint(100, 40, 20, 10, 0, 0), CPoint(0, 0));
  EXPECT_EQ(MRender::GetOriginPoint(100, 40, 20, 10, 7, 3), CPoint(0, 0)) << "other values: left and top";
}

// Scaling keeps the aspect ratio: 200 × 100 into 100 × 80 becomes 100 × 50, centred with top (80 −
// 50) / 2 = 15. When one side already equals the box's, the image keeps its size and is only
// centred, so offsets can go negative.
TEST(PlacementTest, ImageFittingScalesDownAndCentres) {
  struct Case {
    int w, h;
    CRect box;
    CRect expected;
  };
  const Case cases[] = {
      {200, 100, CRect(0, 0, 100, 80), CRect(0, 15, 100, 65)},      // both larger, wider than the box
      {120, 200, CRect(0, 0, 100, 80), CRect(26, 0, 74, 80)},       // both larger, taller
      {150, 100, CRect(0, 0, 100, 80), CRect(0, 7, 100, 73)},       // 100 × 100 / 150 = 66
      {200, 100, CRect(0, 0, 100, 100), CRect(-50, 0, 150, 100)},   // wider, height equal: unchanged
      {200, 50, CRect(10, 10, 110, 110), CRect(10, 47, 110, 72)},   // only wider
      {50, 200, CRect(0, 0, 100, 100), CRect(37, 0, 62, 100)},      // only taller
      {100, 200, CRect(0, 0, 100, 80), CRect(0, -60, 100, 140)},    // width equal, taller: unchanged
      {40, 30, CRect(0, 0, 100, 100), CRect(30, 35, 70, 65)},       // smaller: unchanged, centred
      {120, 100, CRect(0, 0, 100, 100), CRect(-10, 0, 110, 100)},   // wider, height equal: unchanged
      {100, 150, CRect(0, 0, 100, 100), CRect(0, -25, 100, 125)},   // width equal, taller: unchanged
      {150, 100, CRect(0, 0, 200, 100), CRect(25, 0, 175, 100)},    // narrower, height equal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MRender::GetImageRect(c.w, c.h, c.box), c.expected) << c.w << "x" << c.h;
  }
}

// Rotating (10, 0) by 90 about the origin lands on (0, 10), so the angle is in degrees and turns
// +x towards +y. CheckAlphaColor changes 0xFF000000 to 0xFF000001 and leaves 0x80102030 as it is.
TEST(PlacementTest, RotateAndColourCheck) {
  Gdiplus::PointF point(10, 0);
  MRender::RotatePoint(point, 90, Gdiplus::PointF(0, 0));
  EXPECT_NEAR(point.X, 0.0f, 1e-4);
  EXPECT_NEAR(point.Y, 10.0f, 1e-4);
  DWORD black = 0xFF000000;
  MRender::CheckAlphaColor(black);
  EXPECT_EQ(black, 0xFF000001u);
  DWORD colour = 0x80102030;
  MRender::CheckAlphaColor(colour);
  EXPECT_EQ(colour, 0x80102030u);
}

// Width must equal the ceiling of the same string's GraphicsPath bounds, and height depends on the
// font alone. The test needs the DejaVu Sans family installed, hence the ASSERT.
TEST(TextBoundsTest, WidthIsRoundedUpAndHeightFollowsTheFontHeight) {
  Gdiplus::FontFamily family(L"DejaVu Sans");
  ASSERT_TRUE(family.IsAvailable());
  Gdiplus::Font font(&family, 20.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  const Gdiplus::Size narrow = MRender::GetTextBounds(font, L"ii");
  const Gdiplus::Size wide = MRender::GetTextBounds(font, L"WWWW");
  const Gdiplus::Size empty = MRender::GetTextBounds(font, L"");
  EXPECT_GT(narrow.Width, 0);
  EXPECT_GT(wide.Width, 3 * narrow.Width);
  EXPECT_EQ(empty.Width, 0);

  Gdiplus::GraphicsPath path;
  Gdiplus::StringFormat format;
  path.AddString(L"WWWW", -1, &family, Gdiplus::FontStyleRegular, 20.0f, Gdiplus::PointF(0, 0), &format);
  Gdiplus::RectF bounds;
  path.GetBounds(&bounds);
  EXPECT_EQ(wide.Width, static_cast<int>(std::ceil(bounds.Width)));

  const double height = font.GetHeight(0.0f);
  // A fractional height gets 4 added before truncation and a whole one gets 1: 23.3 gives 27, 23.0
  // gives 24.
  const int expectedHeight = static_cast<int>(height + (height != std::floor(height) ? 4 : 1));
  EXPECT_EQ(wide.Height, expectedHeight);
  EXPECT_EQ(narrow.Height, wide.Height) << "height does not depend on the text";
}

// DrawTextW must draw only in the given red, leave the DC's own text colour as it found it, and
// accept null text.
TEST(DrawTextTest, DrawsInTheColourAndRestoresTheDc) {
  Canvas canvas(120, 40);
  // A negative height asks GDI for a 20-pixel character height; weight 400 is normal.
  HFONT font = ::CreateFontW(-20, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans");
  ::SetTextColor(canvas.dc, RGB(1, 2, 3));
  CRect rect(0, 0, 120, 40);
  MRender::DrawTextW(canvas.dc, rect, L"Hello", RGB(255, 0, 0), font, DT_LEFT | DT_TOP | DT_SINGLELINE);
  int redPixels = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      const std::uint32_t p = canvas.At(x, y);
      // A touched pixel may carry alpha and red, but green and blue must be 0; more than 20 such
      // pixels show that text was drawn.
      if (p != 0) {
        EXPECT_EQ(p & 0x0000FFFF, 0u) << "only red drawn";
        ++redPixels;
      }
    }
  }
  EXPECT_GT(redPixels, 20);
  EXPECT_EQ(::GetTextColor(canvas.dc), RGB(1, 2, 3));
  MRender::DrawTextW(canvas.dc, rect, nullptr, RGB(255, 0, 0), font, 0);  // null text: nothing
  ::DeleteObject(font);
}

// A colour with alpha 0 draws nothing. An opaque one fills its exact ARGB value into the
// rectangle, whose right and bottom edges are excluded, so (3, 3) stays 0.
TEST(DrawColorTest, FillsWithArgbUnlessTransparent) {
  Canvas canvas(4, 4);
  MRender::DrawColor(canvas.dc, RECT{1, 1, 3, 3}, 0x00FFFFFF);
  EXPECT_EQ(canvas.At(1, 1), 0u);
  MRender::DrawColor(canvas.dc, RECT{1, 1, 3, 3}, 0xFF336699);
  EXPECT_EQ(canvas.At(1, 1), 0xFF336699u);
  EXPECT_EQ(canvas.At(0, 0), 0u);
  EXPECT_EQ(canvas.At(3, 3), 0u);
}

// The 32-bit bitmap's memory starts with its bottom row: the first pixel written through bits
// shows up at (0, 1), the lower of the 2 rows, once copied to a canvas.
TEST(Argb32BitmapTest, BottomUpRowsWithDirectPixels) {
  BYTE* bits = nullptr;
  HBITMAP bitmap = MRender::CreateARGB32Bitmap(nullptr, 3, 2, &bits);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  BITMAP info{};
  ASSERT_NE(::GetObjectW(bitmap, sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 32);
  // Row 0 of memory is the bottom row.
  reinterpret_cast<std::uint32_t*>(bits)[0] = 0xFF112233;
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The previous object is put back before the DC and bitmap are deleted, since GDI does not
  // delete a bitmap still selected into a DC.
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  Canvas canvas(3, 2);
  ::BitBlt(canvas.dc, 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.At(0, 1), 0xFF112233u);
  ::SelectObject(dc, previous);
  ::DeleteDC(dc);
  ::DeleteObject(bitmap);
}

}  // namespace
