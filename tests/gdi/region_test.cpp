// Regions: rectangles, rounded rectangles and their combinations.
#include "gdi_test_util.h"
#include "platform/gdi/region.h"

namespace {

// One probe: a pixel position and whether PtInRegion must report it inside the round rectangle
// built below.
struct PointCase {
  int x;
  int y;
  bool inside;
};

// A 20 × 20 rounded rectangle with a 10 × 10 corner ellipse: corner pixels are cut where the
// pixel centre lies outside the corner circle of radius 5 centred at (5, 5) and its mirrors.
const PointCase kRoundRectPoints[] = {
    {0, 0, false}, {19, 0, false}, {0, 19, false}, {19, 19, false},  // the four corners
    {1, 1, true},   // centre (1.5, 1.5): 3.5² + 3.5² = 24.5 <= 25
    {0, 1, false},  // centre (0.5, 1.5): 4.5² + 3.5² = 32.5 > 25
    {0, 5, true}, {5, 0, true}, {10, 10, true}, {19, 10, true}, {10, 19, true},
    {18, 18, true}, {20, 10, false}, {10, 20, false}, {-1, 10, false},
};

// The right and bottom edges are exclusive, so the region covers pixels 0 to 19 and {20, 10} falls
// outside. The cut corners keep the bounding box at the full 20 × 20 while making the region more
// than one rectangle, hence COMPLEXREGION.
TEST(Region, RoundRectPointTests) {
  HRGN r = ::CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  ASSERT_NE(r, nullptr);
  for (const PointCase& c : kRoundRectPoints)
    EXPECT_EQ(::PtInRegion(r, c.x, c.y) != FALSE, c.inside) << c.x << "," << c.y;
  RECT box{};
  EXPECT_EQ(::GetRgnBox(r, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 20);
  EXPECT_TRUE(::DeleteObject(r));
}

// A zero corner ellipse rounds nothing, so the region must equal the plain rectangle. (2, 3) is
// its top-left pixel and (12, 3) lies on the exclusive right edge.
TEST(Region, SmallCornersGiveARectangle) {
  HRGN r = ::CreateRoundRectRgn(2, 3, 12, 13, 0, 0);
  HRGN plain = ::CreateRectRgn(2, 3, 12, 13);
  EXPECT_TRUE(::EqualRgn(r, plain));
  EXPECT_TRUE(::PtInRegion(r, 2, 3));
  EXPECT_FALSE(::PtInRegion(r, 12, 3));
  ::DeleteObject(r);
  ::DeleteObject(plain);
}

// Each call overwrites out with a combination of squares 0..9 and 5..14, which overlap in 5..9.
// AND keeps only that square. OR leaves (14, 0) out because b starts at row 5. DIFF removes (7, 7)
// but keeps (2, 7). XOR keeps (12, 12), which lies only in b.
TEST(Region, CombineModes) {
  HRGN a = ::CreateRectRgn(0, 0, 10, 10);
  HRGN b = ::CreateRectRgn(5, 5, 15, 15);
  HRGN out = ::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(::CombineRgn(out, a, b, RGN_AND), SIMPLEREGION);
  EXPECT_TRUE(::PtInRegion(out, 5, 5));
  EXPECT_FALSE(::PtInRegion(out, 4, 4));
  EXPECT_EQ(::CombineRgn(out, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(::PtInRegion(out, 14, 14));
  EXPECT_FALSE(::PtInRegion(out, 14, 0));
  EXPECT_EQ(::CombineRgn(out, a, b, RGN_DIFF), COMPLEXREGION);
  EXPECT_FALSE(::PtInRegion(out, 7, 7));
  EXPECT_TRUE(::PtInRegion(out, 2, 7));
  EXPECT_EQ(::CombineRgn(out, a, b, RGN_XOR), COMPLEXREGION);
  EXPECT_FALSE(::PtInRegion(out, 7, 7));
  EXPECT_TRUE(::PtInRegion(out, 12, 12));
  HRGN c = ::CreateRectRgn(20, 20, 30, 30);
  // Squares that do not touch give an empty result.
  EXPECT_EQ(::CombineRgn(out, a, c, RGN_AND), NULLREGION);
  EXPECT_EQ(::OffsetRgn(a, 100, 0), SIMPLEREGION);
  EXPECT_TRUE(::PtInRegion(a, 100, 0));
  for (HRGN r : {a, b, c, out}) ::DeleteObject(r);
}

// The summed areas of Rects() must equal the number of pixels Contains accepts, as they do when
// the rectangles cover the shape without overlap. Between 57 and 63 inside pixels out of 64 means
// the corners are cut, but only a little.
TEST(Region, BandsMergeAndRectsCoverExactlyTheShape) {
  const platform::Region r = platform::Region::RoundRect(0, 0, 8, 8, 4, 4);
  int count = 0;
  for (const RECT& rect : r.Rects()) count += (rect.right - rect.left) * (rect.bottom - rect.top);
  int inside = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) inside += r.Contains(x, y) ? 1 : 0;
  EXPECT_EQ(count, inside);
  EXPECT_LT(inside, 64);
  EXPECT_GT(inside, 56);
}

TEST(Region, SelectedAsClipLimitsFills) {
  gdi_test::DibDC d(20, 20);
  HRGN clip = ::CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  ::SelectClipRgn(d.dc, clip);
  ::DeleteObject(clip);  // the DC keeps its own copy
  RECT all{0, 0, 20, 20};
  HBRUSH brush = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(d.dc, &all, brush);
  ::DeleteObject(brush);
  // (0, 0) is outside the clip and keeps 0, while (1, 1) is inside by the table above. The fill
  // writes white with a zero alpha byte.
  EXPECT_EQ(d.At(0, 0), 0u);
  EXPECT_EQ(d.At(10, 10), 0x00FFFFFFu);
  EXPECT_EQ(d.At(1, 1), 0x00FFFFFFu);
}

}  // namespace
