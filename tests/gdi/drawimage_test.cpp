// GDI+ drawing: images from a source rectangle to a destination rectangle, fills and strokes.
#include "gdi_test_util.h"
#include "platform/gdi/gdiplus.h"

namespace {

using Gdiplus::Bitmap;
using Gdiplus::Graphics;
using Gdiplus::Rect;

// 2 × 1: opaque red, half-transparent blue (premultiplied 0x80000080).
std::unique_ptr<Bitmap> TwoPixels() {
  // Untouched pixels are checked against 0 throughout these tests, so a new Bitmap starts as
  // all-zero transparent black.
  auto b = std::make_unique<Bitmap>(2, 1);
  b->SetPixel(0, 0, Gdiplus::Color(255, 255, 0, 0));
  b->SetPixel(1, 0, Gdiplus::Color(128, 0, 0, 255));
  return b;
}

// A 2 × 1 source onto a 2 × 1 destination at (1, 2) needs no resampling, so both pixels arrive bit
// for bit. The zero neighbours at x = 0 and x = 3 show that nothing spills outside the destination
// rectangle.
TEST(DrawImage, UnscaledCopyIsExact) {
  auto src = TwoPixels();
  Bitmap dst(4, 4);
  Graphics g(&dst);
  // This overload takes a destination rectangle, then the source rectangle as x, y, width and
  // height in the given unit.
  ASSERT_EQ(g.DrawImage(src.get(), Rect(1, 2, 2, 1), 0, 0, 2, 1, Gdiplus::UnitPixel), Gdiplus::Ok);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(1, 2), 0xFFFF0000u);
  // Source-over onto a zero pixel gives src + 0 × (1 − alpha), so the premultiplied half-blue
  // value comes through unchanged.
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(2, 2), 0x80000080u);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(0, 2), 0u);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(3, 2), 0u);
}

TEST(DrawImage, SourceRectangleScaledNearest) {
  auto src = TwoPixels();
  Bitmap dst(8, 4);
  Graphics g(&dst);
  g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  // The stretch is 4× in each direction (2 → 8 columns, 1 → 4 rows), so each source pixel fills a
  // 4 × 4 block. Columns 0–3 take source pixel 0 and columns 4–7 take source pixel 1, on every
  // row.
  ASSERT_EQ(g.DrawImage(src.get(), Rect(0, 0, 8, 4), 0, 0, 2, 1, Gdiplus::UnitPixel), Gdiplus::Ok);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(dst.ActiveFrame()->PixelAt(x, y), x < 4 ? 0xFFFF0000u : 0x80000080u) << x << "," << y;
  }
}

TEST(DrawImage, ScalingNeverBlendsInPixelsFromOutsideTheSourceRectangle) {
  auto src = TwoPixels();
  Bitmap dst(10, 10);
  Graphics g(&dst);
  // Bilinear stretch of the single red pixel: every pixel stays exactly opaque red, also at the
  // edges (no fading towards transparent, no bleeding of the blue neighbour).
  ASSERT_EQ(g.DrawImage(src.get(), Rect(0, 0, 10, 10), 0, 0, 1, 1, Gdiplus::UnitPixel), Gdiplus::Ok);
  // ASSERT stops at the first wrong pixel, so a failure reports one line instead of up to a
  // hundred.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(dst.ActiveFrame()->PixelAt(x, y), 0xFFFF0000u) << x << "," << y;
}

// Corner pieces are copied 1:1 (2 × 2 → 2 × 2). Edge pieces stretch along one axis, e.g. the top
// edge maps source (2, 0, 2, 2) to destination (2, 0, 16, 2). The centre maps source (2, 2, 2, 2)
// to destination (2, 2, 16, 6).
TEST(DrawImage, NinePiecesOfAFrame) {
  // A 6 × 6 picture: 2-pixel border of red, centre green; drawn as nine pieces into 20 × 10.
  Bitmap src(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      src.SetPixel(x, y, (x >= 2 && x < 4 && y >= 2 && y < 4) ? Gdiplus::Color(255, 0, 255, 0) : Gdiplus::Color(255, 255, 0, 0));
  Bitmap dst(20, 10);
  Graphics g(&dst);
  // b is the border width; L, T, R and B are the destination edges; sw and sh are the source size.
  const int b = 2, L = 0, T = 0, R = 20, B = 10, sw = 6, sh = 6;
  // Each entry pairs a destination rectangle [0] with its source rectangle [1].
  const Rect pieces[9][2] = {
      {Rect(L, T, b, b), Rect(0, 0, b, b)},
      {Rect(L, T + b, b, B - T - 2 * b), Rect(0, b, b, sh - 2 * b)},
      {Rect(L, B - b, b, b), Rect(0, sh - b, b, b)},
      {Rect(L + b, T, R - L - 2 * b, b), Rect(b, 0, sw - 2 * b, b)},
      {Rect(R - b, T, b, b), Rect(sw - b, 0, b, b)},
      {Rect(R - b, T + b, b, B - T - 2 * b), Rect(sw - b, b, b, sh - 2 * b)},
      {Rect(R - b, B - b, b, b), Rect(sw - b, sh - b, b, b)},
      {Rect(L + b, B - b, R - L - 2 * b, b), Rect(b, sh - b, sw - 2 * b, b)},
      {Rect(L + b, T + b, R - L - 2 * b, B - T - 2 * b), Rect(b, b, sw - 2 * b, sh - 2 * b)},
  };
  // The nine destination rectangles tile 20 × 10 without overlapping, so the order of the draws
  // does not change the result.
  for (const auto& p : pieces)
    EXPECT_EQ(g.DrawImage(&src, p[0], p[1].X, p[1].Y, p[1].Width, p[1].Height, Gdiplus::UnitPixel), Gdiplus::Ok);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      // The red band is exactly the corner and edge pieces. The centre piece covers x 2..17 and y
      // 2..7, and its solid green source only stays green because scaling samples nothing outside
      // the source rectangle.
      const bool border = x < 2 || x >= 18 || y < 2 || y >= 8;
      ASSERT_EQ(dst.ActiveFrame()->PixelAt(x, y), border ? 0xFFFF0000u : 0xFF00FF00u) << x << "," << y;
    }
  }
}

TEST(DrawImage, OnABottomUpDibThroughItsDC) {
  gdi_test::DibDC d(4, 4, /*bottomUp=*/true);
  auto src = TwoPixels();
  {
    // The block ends the Graphics before the DIB is read, so the checks see the DC after drawing
    // has finished.
    Graphics g(d.dc);
    // This overload draws the whole image at its own size with its top-left at (0, 0).
    g.DrawImage(src.get(), 0, 0);
  }
  // At reads in image coordinates whatever the DIB's row order is, so (0, 0) is the top-left red
  // pixel.
  EXPECT_EQ(d.At(0, 0), 0xFFFF0000u);
  // Image row 0 is the last memory row of the bottom-up DIB.
  EXPECT_EQ(static_cast<std::uint32_t*>(d.bits)[3 * 4 + 0], 0xFFFF0000u);
}

// Fills go through premultiplication and source-over blending, and Clear replaces pixels instead
// of blending.
TEST(GdiplusFills, ExactPremultipliedColoursAndCompositing) {
  Bitmap dst(4, 4);
  Graphics g(&dst);
  Gdiplus::SolidBrush grey(Gdiplus::Color(0xFE, 200, 200, 200));
  // The fill covers the whole 4 × 4 bitmap, so (2, 2) is grey before the Clear below.
  g.FillRectangle(&grey, 0, 0, 4, 4);
  // 200 × 254 / 255 = 199.2 -> 199 (0xC7).
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(0, 0), 0xFEC7C7C7u);
  Gdiplus::SolidBrush tint(Gdiplus::Color(51, 255, 255, 255));
  // A premultiplied white at alpha 51 is 0x33 in each channel; the existing pixel is scaled by
  // (255 − 51) / 255 = 204 / 255.
  g.FillRectangle(&tint, 0, 0, 1, 1);
  // 0x33 + 0xC7 × 204 / 255 = 51 + 159 = 210 (0xD2); alpha 51 + 254 × 204 / 255 = 51 + 203 = 254.
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(0, 0), 0xFED2D2D2u);
  // A transparent colour blended source-over would leave the grey as it was. Reading 0 at (2, 2)
  // shows that Clear overwrites.
  g.Clear(Gdiplus::Color(0, 0, 0, 0));
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(2, 2), 0u);
}

TEST(GdiplusStrokes, OnePixelLinesCoverOneRow) {
  Bitmap dst(10, 10);
  Graphics g(&dst);
  Gdiplus::Pen pen(Gdiplus::Color(0xFFC8C8C8), 1.0f);
  // The outline spans x = 2 .. 7 and y = 2 .. 7, which is 6 pixels for a width of 5.
  g.DrawRectangle(&pen, 2, 2, 5, 5);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(2, 2), 0xFFC8C8C8u);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(7, 7), 0xFFC8C8C8u);  // GDI+ covers x .. x + width
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(4, 4), 0u);
  // The pixel just above the top edge stays empty: a 1-pixel pen marks a single row, not two
  // half-covered rows.
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(2, 1), 0u);
  // The line runs to x = 10, one past the last column, and is clipped to the bitmap.
  g.DrawLine(&pen, 0, 9, 10, 9);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(5, 9), 0xFFC8C8C8u);
  // Row 8 stays empty, so the horizontal line at y = 9 covers that row only.
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(5, 8), 0u);
}

TEST(GdiplusPaths, RoundedRectangleFromArcsAndLines) {
  Gdiplus::GraphicsPath path;
  const float x = 0, y = 0, w = 20, h = 10, r = 3;
  // Angles are in degrees, clockwise from +x with y pointing down. The arcs go top-left from 180,
  // top-right from 270, bottom-right from 0 and bottom-left from 90. Consecutive arcs in one
  // figure are joined by straight edges, and CloseFigure adds the left edge.
  path.AddArc(x, y, 2 * r, 2 * r, 180, 90);
  path.AddArc(x + w - 2 * r, y, 2 * r, 2 * r, 270, 90);
  path.AddArc(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, 90);
  path.AddArc(x, y + h - 2 * r, 2 * r, 2 * r, 90, 90);
  path.CloseFigure();
  Gdiplus::RectF bounds;
  ASSERT_EQ(path.GetBounds(&bounds), Gdiplus::Ok);
  // The tolerance of 0.05 allows for the arcs being approximated by curves.
  EXPECT_NEAR(bounds.X, 0, 0.05);
  EXPECT_NEAR(bounds.Y, 0, 0.05);
  EXPECT_NEAR(bounds.Width, 20, 0.05);
  EXPECT_NEAR(bounds.Height, 10, 0.05);
  Bitmap dst(20, 10);
  Graphics g(&dst);
  Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
  ASSERT_EQ(g.FillPath(&white, &path), Gdiplus::Ok);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(10, 5), 0xFFFFFFFFu);
  // The top-left arc's centre is (3, 3); the centre of pixel (0, 0) is (0.5, 0.5), about 3.54
  // away, which is beyond radius 3.
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(0, 0), 0u);  // cut corner
  // The same corner test applies at the bottom-right: centre (17, 7) to pixel centre (19.5, 9.5)
  // is about 3.54.
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(19, 9), 0u);
}

// The 2 × 1 texture repeats from (0, 0): even columns are red and odd columns blue on every row.
// Column 3 is 3 mod 2 = 1, which is blue; column 4 is 0, which is red.
TEST(GdiplusTexture, TilesFromTheOrigin) {
  auto src = TwoPixels();
  Gdiplus::TextureBrush brush(src.get());
  Bitmap dst(5, 2);
  Graphics g(&dst);
  g.FillRectangle(&brush, 0, 0, 5, 2);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(0, 1), 0xFFFF0000u);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(3, 0), 0x80000080u);
  EXPECT_EQ(dst.ActiveFrame()->PixelAt(4, 0), 0xFFFF0000u);
}

TEST(Graphics, ErrorsAreRecordedAndReadOnce) {
  Bitmap dst(2, 2);
  Graphics g(&dst);
  // The failing call both returns the status and records it on the Graphics.
  EXPECT_EQ(g.DrawImage(nullptr, 0, 0), Gdiplus::InvalidParameter);
  EXPECT_EQ(g.GetLastStatus(), Gdiplus::InvalidParameter);
  // Reading the last status clears it, so a second read gives Ok.
  EXPECT_EQ(g.GetLastStatus(), Gdiplus::Ok);
  // Constructing on a null DC does not fail by itself; the failure comes with the first drawing
  // call.
  Graphics bad(static_cast<HDC>(nullptr));
  Gdiplus::SolidBrush brush(Gdiplus::Color(0xFFFFFFFF));
  EXPECT_EQ(bad.FillRectangle(&brush, 0, 0, 1, 1), Gdiplus::InvalidParameter);
}

}  // namespace
