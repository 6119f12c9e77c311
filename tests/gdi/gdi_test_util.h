// Small helpers for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace gdi_test {

// A memory DC with a DIB section selected; released on destruction.
struct DibDC {
  // A positive biHeight makes the DIB bottom-up and a negative one top-down. At 32 bits with
  // BI_RGB, each row is exactly 4 × width bytes, and bits receives the section's pixel memory.
  DibDC(int width, int height, bool bottomUp = true) {
    dc = ::CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The DC's original bitmap is kept so the destructor can select it back before deleting the
    // DIB, which cannot be deleted while it is selected.
    previous = ::SelectObject(dc, bitmap);
  }
  ~DibDC() {
    ::SelectObject(dc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  // Copies are refused because each copy's destructor would release the same DC and bitmap again.
  DibDC(const DibDC&) = delete;
  DibDC& operator=(const DibDC&) = delete;
  // At, Fill and Set address pixels in image coordinates through the platform bitmap, whatever the
  // DIB's row order.
  std::uint32_t At(int x, int y) const { return platform::GetBitmapPixels(bitmap)->PixelAt(x, y); }
  void Fill(std::uint32_t pixel) { platform::GetBitmapPixels(bitmap)->Clear(pixel); }
  void Set(int x, int y, std::uint32_t pixel) { platform::GetBitmapPixels(bitmap)->SetPixel(x, y, pixel); }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
};

}  // namespace gdi_test
