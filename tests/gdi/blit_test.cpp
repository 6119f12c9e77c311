// BitBlt, AlphaBlend, GradientFill and the GDI fills, read back pixel by pixel.
#include "gdi_test_util.h"

using gdi_test::DibDC;

namespace {

// The source is top-down and the destination bottom-up, yet the same coordinates must match, and
// the 0x80 top byte shows that the alpha byte is copied along with the colour.
TEST(BitBlt, CopiesAllFourBytesBetweenRowOrders) {
  DibDC src(4, 4, /*bottomUp=*/false);
  DibDC dst(4, 4, /*bottomUp=*/true);
  src.Set(0, 0, 0x80402010);
  src.Set(3, 1, 0xFF00FF00);
  ASSERT_TRUE(::BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), 0x80402010u);
  EXPECT_EQ(dst.At(3, 1), 0xFF00FF00u);
  // A pixel the source never set comes through as 0, which is what a freshly made DibDC reads.
  EXPECT_EQ(dst.At(1, 1), 0u);
}

TEST(BitBlt, OffsetsAndEdgesOfTheSource) {
  DibDC src(3, 3);
  DibDC dst(5, 5);
  dst.Fill(0x11111111);
  src.Set(2, 2, 0xFFABCDEF);
  // Source pixels outside the source bitmap leave the destination as it was.
  ASSERT_TRUE(::BitBlt(dst.dc, 1, 1, 4, 4, src.dc, 1, 1, SRCCOPY));
  EXPECT_EQ(dst.At(2, 2), 0xFFABCDEFu);
  // Destination (1,1) takes source (1,1), which was never set, so the fill is overwritten with 0.
  EXPECT_EQ(dst.At(1, 1), 0u);
  EXPECT_EQ(dst.At(3, 3), 0x11111111u);
  EXPECT_EQ(dst.At(0, 0), 0x11111111u);
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
  DibDC d(4, 1);
  for (int x = 0; x < 4; ++x) d.Set(x, 0, 0xFF000000u + static_cast<std::uint32_t>(x));
  // Source and destination overlap, shifting the row right by one; the expected 0, 1, 2 pattern
  // needs the source read before it is overwritten, since a plain left-to-right copy would spread
  // pixel 0 across the whole row.
  ASSERT_TRUE(::BitBlt(d.dc, 1, 0, 3, 1, d.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(d.At(1, 0), 0xFF000000u);
  EXPECT_EQ(d.At(2, 0), 0xFF000001u);
  EXPECT_EQ(d.At(3, 0), 0xFF000002u);
}

TEST(BitBlt, RejectsBadHandles) {
  DibDC d(2, 2);
  // A null device context on either side makes BitBlt fail rather than draw.
  EXPECT_FALSE(::BitBlt(d.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(::BitBlt(nullptr, 0, 0, 2, 2, d.dc, 0, 0, SRCCOPY));
}

// One AlphaBlend row: the fill colours of both bitmaps, the SourceConstantAlpha and AlphaFormat
// values, and the pixel expected afterwards.
struct BlendCase {
  const char* name;
  std::uint32_t src;
  std::uint32_t dst;
  BYTE constantAlpha;
  BYTE format;
  std::uint32_t expected;
};

// Expected values worked out by hand from the premultiplied formulas with rounding to nearest.
const BlendCase kBlendCases[] = {
    // Constant alpha only: each channel (s × SCA + d × (255 − SCA)) / 255.
    {"constant 51 over transparent", 0xFF804020, 0x00000000, 51, 0, 0x331A0D06},
    {"constant 255 replaces", 0x80402010, 0xFFFFFFFF, 255, 0, 0x80402010},
    {"constant 0 keeps", 0xFF804020, 0x12345678, 0, 0, 0x12345678},
    {"constant 128 half way", 0xFFFF0000, 0xFF0000FF, 128, 0, 0xFF80007F},
    // Per-pixel alpha: s' = s × SCA / 255, then s' + d × (255 − a') / 255.
    {"per pixel 128 over opaque blue", 0x80400000, 0xFF0000FF, 255, AC_SRC_ALPHA, 0xFF40007F},
    {"per pixel with constant 128", 0x80400000, 0xFF0000FF, 128, AC_SRC_ALPHA, 0xFF2000BF},
    {"per pixel transparent source keeps", 0x00000000, 0xFF336699, 255, AC_SRC_ALPHA, 0xFF336699},
    {"per pixel opaque source replaces", 0xFF010203, 0xFF336699, 255, AC_SRC_ALPHA, 0xFF010203},
};

class AlphaBlendTable : public testing::TestWithParam<BlendCase> {};

TEST_P(AlphaBlendTable, ExactPremultipliedResult) {
  const BlendCase& c = GetParam();
  DibDC src(2, 2), dst(2, 2);
  src.Fill(c.src);
  dst.Fill(c.dst);
  // The BLENDFUNCTION fields are BlendOp, BlendFlags, SourceConstantAlpha and AlphaFormat, in that
  // order.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constantAlpha, c.format};
  ASSERT_TRUE(::AlphaBlend(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, blend));
  // Both bitmaps are filled evenly, so one pixel stands for all; for "per pixel 128 over opaque
  // blue", blue is 255 × (255 − 128) / 255 = 127 and alpha is 128 + 127 = 255, giving 0xFF40007F.
  EXPECT_EQ(dst.At(1, 1), c.expected) << c.name << std::hex << " got " << dst.At(1, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlphaBlendTable, testing::ValuesIn(kBlendCases));

TEST(AlphaBlend, StretchesAndRefusesSourceOutsideItsBitmap) {
  DibDC src(1, 1), dst(4, 2);
  src.Fill(0xFF102030);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
  ASSERT_TRUE(::AlphaBlend(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 1, 1, blend));
  EXPECT_EQ(dst.At(3, 1), 0xFF102030u);
  // A 2×2 source rectangle does not fit in the 1×1 source bitmap, so the call fails.
  EXPECT_FALSE(::AlphaBlend(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, blend));
}

TEST(GradientFill, HorizontalAndVerticalEndsAndMiddle) {
  DibDC d(256, 256);
  // TRIVERTEX fields are x, y and 16-bit red, green, blue and alpha; the colour goes from black to
  // red 0xFF00 and green 0x8000, and both vertices have alpha 0xFF00, giving an alpha byte of
  // 0xFF.
  TRIVERTEX v[2] = {{0, 0, 0x0000, 0x0000, 0x0000, 0xFF00}, {256, 256, 0xFF00, 0x8000, 0x0000, 0xFF00}};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(::GradientFill(d.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  // Column i: c0 + (c1 − c0) × i / 255 truncated; blue, green, red and the vertices' alpha byte.
  EXPECT_EQ(d.At(0, 10), 0xFF000000u);
  // Column 255 reaches the end colour exactly, since 255 × 255 / 255 = 255, even though the
  // rectangle is 256 wide.
  EXPECT_EQ(d.At(255, 10), 0xFFFF8000u);
  EXPECT_EQ(d.At(128, 200), 0xFF804000u);  // 255 × 128 / 255 = 128, 128 × 128 / 255 = 64
  // The same vertices filled vertically give the same values along rows, so the expectations are
  // the horizontal ones with x and y swapped.
  ASSERT_TRUE(::GradientFill(d.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(d.At(10, 0), 0xFF000000u);
  EXPECT_EQ(d.At(10, 255), 0xFFFF8000u);
  EXPECT_EQ(d.At(200, 128), 0xFF804000u);
}

TEST(GradientFill, RejectsBadVertexIndexes) {
  DibDC d(4, 4);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0}};
  GRADIENT_RECT r{0, 2};
  // Index 2 points past the two vertices supplied, so GradientFill fails.
  EXPECT_FALSE(::GradientFill(d.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
}

TEST(GdiFills, LeaveAlphaZeroAsTheOriginalDoes) {
  DibDC d(6, 6);
  d.Fill(0xFFFFFFFF);
  RECT r{1, 1, 3, 3};
  HBRUSH brush = ::CreateSolidBrush(RGB(10, 20, 30));
  EXPECT_EQ(::FillRect(d.dc, &r, brush), 1);
  // RGB(10, 20, 30) is stored with red in bits 16 to 23 and blue in the low byte, and the 0xFF
  // alpha of the earlier fill is replaced by 0.
  EXPECT_EQ(d.At(1, 1), 0x000A141Eu);
  EXPECT_EQ(d.At(2, 2), 0x000A141Eu);
  EXPECT_EQ(d.At(3, 3), 0xFFFFFFFFu);  // right and bottom edges excluded
  ::DeleteObject(brush);
  // Opaque ExtTextOutW with no text fills the rectangle with the background colour.
  ::SetBkColor(d.dc, RGB(1, 2, 3));
  RECT r2{4, 4, 6, 6};
  // ETO_OPAQUE with a null string and a count of 0 draws no text, only the background rectangle.
  EXPECT_TRUE(::ExtTextOutW(d.dc, 0, 0, ETO_OPAQUE, &r2, nullptr, 0, nullptr));
  EXPECT_EQ(d.At(5, 5), 0x00010203u);
}

TEST(GdiShapes, RectangleOutlineAndInside) {
  DibDC d(6, 6);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldPen = ::SelectObject(d.dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(d.dc, brush);
  // The outline lies on pixels 0 to 4 because the right and bottom coordinates are exclusive, so
  // (4,2) is outline and (5,5) stays untouched.
  ASSERT_TRUE(::Rectangle(d.dc, 0, 0, 5, 5));
  EXPECT_EQ(d.At(0, 0), 0x00FF0000u);
  EXPECT_EQ(d.At(4, 2), 0x00FF0000u);
  EXPECT_EQ(d.At(2, 2), 0x000000FFu);
  EXPECT_EQ(d.At(5, 5), 0u);
  ::SelectObject(d.dc, oldPen);
  ::SelectObject(d.dc, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
}

}  // namespace
