// DIB sections (row order through the bits pointer), device-context state and handles.
#include <cstring>

#include "gdi_test_util.h"
#include "platform/gdi/gdiplus.h"
#include "platform/gdi/surface_dc.h"

using gdi_test::DibDC;

namespace {

// Returns the start of memory row `row` in a 32-bit buffer with no padding between rows; with a
// width of 4, row 2 begins at element 8.
std::uint32_t* MemoryRow(void* bits, int width, int row) { return static_cast<std::uint32_t*>(bits) + row * width; }

TEST(DibSection, BottomUpRowsThroughBitsPointer) {
  DibDC d(4, 3, /*bottomUp=*/true);
  ASSERT_NE(d.bits, nullptr);
  // Memory row 0 is the image's bottom row.
  MemoryRow(d.bits, 4, 0)[1] = 0xFF112233;
  // The write through the bits pointer goes around the DC, so the bitmap's pixels are marked dirty
  // before At reads them back.
  platform::GetBitmapPixels(d.bitmap)->MarkDirty();
  EXPECT_EQ(d.At(1, 2), 0xFF112233u);
  EXPECT_EQ(d.At(1, 0), 0u);
  // A GDI write to the top image row lands in the last memory row.
  RECT top{0, 0, 4, 1};
  HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
  ::FillRect(d.dc, &top, brush);
  ::DeleteObject(brush);
  // The top image row of a bottom-up bitmap with 3 rows is memory row 2, and the fill arrives
  // there with alpha 0.
  EXPECT_EQ(MemoryRow(d.bits, 4, 2)[0], 0x00010203u);
  EXPECT_EQ(MemoryRow(d.bits, 4, 0)[0], 0u);
}

TEST(DibSection, TopDownRowsThroughBitsPointer) {
  DibDC d(4, 3, /*bottomUp=*/false);
  // In a top-down bitmap, memory row 0 is image row 0.
  MemoryRow(d.bits, 4, 0)[1] = 0xFF112233;
  platform::GetBitmapPixels(d.bitmap)->MarkDirty();
  EXPECT_EQ(d.At(1, 0), 0xFF112233u);
  EXPECT_EQ(d.At(1, 2), 0u);
}

TEST(DibSection, GetObjectReportsTheHeaderAsAsked) {
  DibDC up(5, 7, true), down(5, 7, false);
  DIBSECTION ds{};
  ASSERT_EQ(::GetObjectW(up.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 5);
  EXPECT_EQ(ds.dsBm.bmHeight, 7);
  EXPECT_EQ(ds.dsBm.bmBits, up.bits);
  EXPECT_EQ(ds.dsBmih.biHeight, 7);
  ASSERT_EQ(::GetObjectW(down.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
  // The header keeps the sign of the requested height: 7 for bottom-up, −7 for top-down, while
  // dsBm.bmHeight stays 7 either way.
  EXPECT_EQ(ds.dsBmih.biHeight, -7);
  BITMAP bm{};
  ASSERT_EQ(::GetObjectW(up.bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // The stride is 5 pixels × 4 bytes = 20 bytes.
  EXPECT_EQ(bm.bmWidthBytes, 20);
}

TEST(DibSection, RefusesWhatItCannotHold) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // The pointer is preset to a non-null value so the check below shows that a failed 24-bit
  // request clears it.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(::CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(DeviceContext, SelectReturnsPreviousAndSaveRestoreBringsStateBack) {
  DibDC d(8, 8);
  DibDC other(8, 8);
  HDC dc = d.dc;
  EXPECT_EQ(::SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(::SetBkMode(dc, TRANSPARENT), OPAQUE);
  const int depth = ::SaveDC(dc);
  EXPECT_EQ(depth, 1);
  ::SetTextColor(dc, RGB(9, 9, 9));
  ::SetBkMode(dc, OPAQUE);
  HBITMAP extra = ::CreateCompatibleBitmap(dc, 2, 2);
  // Selecting returns the previously selected bitmap, and the DC's surface becomes the new 2×2
  // bitmap.
  EXPECT_EQ(::SelectObject(dc, extra), d.bitmap);
  EXPECT_EQ(platform::GetDCSurface(dc)->width(), 2);
  // A bitmap selected into one DC cannot go into a second one, nor be deleted.
  EXPECT_EQ(::SelectObject(other.dc, extra), nullptr);
  EXPECT_FALSE(::DeleteObject(extra));
  // Restoring to −1 goes back to the latest save, bringing back the text colour, background mode
  // and original bitmap; this releases extra, so it can now be deleted.
  ASSERT_TRUE(::RestoreDC(dc, -1));
  EXPECT_EQ(::GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_BITMAP), d.bitmap);
  EXPECT_TRUE(::DeleteObject(extra));
  // The only saved level has been used up, so restoring to level 1 fails.
  EXPECT_FALSE(::RestoreDC(dc, 1));  // nothing saved any more
}

TEST(DeviceContext, StockObjectsAndBadHandles) {
  HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
  ASSERT_NE(font, nullptr);
  LOGFONTW lf{};
  EXPECT_EQ(::GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  // A negative lfHeight gives the font's size as a character height.
  EXPECT_LT(lf.lfHeight, 0);
  EXPECT_FALSE(::DeleteObject(font));
  EXPECT_EQ(::GetObjectType(font), OBJ_FONT);
  int notAHandle = 0;
  // The address of a local int is not a handle, so deleting it, treating it as a DC and asking its
  // type are all refused.
  EXPECT_FALSE(::DeleteObject(&notAHandle));
  EXPECT_FALSE(::DeleteDC(reinterpret_cast<HDC>(&notAHandle)));
  EXPECT_EQ(::GetObjectType(&notAHandle), 0u);
  EXPECT_EQ(::GetDeviceCaps(nullptr, LOGPIXELSY), 96);
}

TEST(DeviceContext, ViewportOriginAndClipApplyToGdiAndGdiplus) {
  DibDC d(10, 10);
  ::SetViewportOrgEx(d.dc, 2, 3, nullptr);
  // The clip is given in logical units; with the origin at (2,3) it covers device pixels 2 to 5
  // across and 3 to 6 down, while GetClipBox reports the logical 0 to 4.
  EXPECT_EQ(::IntersectClipRect(d.dc, 0, 0, 4, 4), SIMPLEREGION);
  RECT box{};
  EXPECT_EQ(::GetClipBox(d.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 4);
  RECT all{-10, -10, 20, 20};
  HBRUSH brush = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(d.dc, &all, brush);
  ::DeleteObject(brush);
  EXPECT_EQ(d.At(2, 3), 0x00FF0000u);
  EXPECT_EQ(d.At(5, 6), 0x00FF0000u);
  // The oversized fill reaches only the clipped device area, so (6,6) and (1,3) stay 0.
  EXPECT_EQ(d.At(6, 6), 0u);
  EXPECT_EQ(d.At(1, 3), 0u);
  {
    Gdiplus::Graphics g(d.dc);
    Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 255, 0));
    g.FillRectangle(&green, 0, 0, 1, 1);  // lands at (2, 3)
    g.FillRectangle(&green, 5, 5, 2, 2);  // outside the clip
  }
  // Gdiplus on the same DC follows the origin and clip, and unlike the GDI fill it writes alpha
  // 0xFF.
  EXPECT_EQ(d.At(2, 3), 0xFF00FF00u);
  EXPECT_EQ(d.At(7, 8), 0u);
}

TEST(SurfaceDC, DrawsIntoAForeignBitmap) {
  platform::Bitmap target(6, 6);
  // The DC draws into a bitmap the caller owns; target must outlive the DC.
  HDC dc = platform::CreateSurfaceDC(&target);
  EXPECT_EQ(platform::GetDCSurface(dc), &target);
  RECT r{1, 1, 3, 3};
  HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 255));
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  EXPECT_EQ(target.PixelAt(2, 2), 0x000000FFu);
  platform::DeleteSurfaceDC(dc);
  // Once DeleteSurfaceDC has run, the handle no longer maps to any surface.
  EXPECT_EQ(platform::GetDCSurface(dc), nullptr);
}

}  // namespace
