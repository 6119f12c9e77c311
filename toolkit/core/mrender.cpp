// MRender's GDI wrappers, placing arithmetic and the BMP writer.
#include "toolkit/core/mrender.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace Zelvo {

HDC MRender::CreateCompatibleDC(HDC dc) { return ::CreateCompatibleDC(dc); }

HBITMAP MRender::CreateCompatibleBitmap(HDC dc, int width, int height) {
  return ::CreateCompatibleBitmap(dc, width, height);
}

// Makes a 32-bit DIB section with a positive height, so its rows are stored bottom-up. When `bits`
// is given, it receives the pixel pointer that the call returned, which is null if creation
// failed.
HBITMAP MRender::CreateARGB32Bitmap(HDC dc, int width, int height, BYTE** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height);
  void* pixels = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bits != nullptr) *bits = static_cast<BYTE*>(pixels);
  return bitmap;
}

BOOL MRender::BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY) {
  return ::BitBlt(dst, x, y, width, height, src, srcX, srcY, SRCCOPY);
}

BOOL MRender::BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return ::BitBlt(dst, x, y, width, height, src, srcX, srcY, rop);
}

// Fills the rectangle by drawing empty opaque text, since ExtTextOutW with ETO_OPAQUE paints it in
// the background colour. The DC keeps that background colour afterwards, and a null rectangle
// draws nothing.
void MRender::FillSolidRect(HDC& dc, const RECT* rect, COLORREF colour) {
  if (rect == nullptr) return;
  ::SetBkColor(dc, colour);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void MRender::FillSolidRect(HDC& dc, int x, int y, int width, int height, COLORREF colour) {
  const RECT rect{x, y, x + width, y + height};
  FillSolidRect(dc, &rect, colour);
}

// Draws with a transparent background in the given colour, then restores the previous mode, colour
// and font. A null font leaves the DC's current font in use. The rectangle stays writable because
// DrawTextW may change it for some formats.
void MRender::DrawTextW(HDC dc, CRect& rect, const wchar_t* text, COLORREF colour, HFONT font, UINT format) {
  if (text == nullptr) return;
  const int previousMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = ::SetTextColor(dc, colour);
  HGDIOBJ previousFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  ::DrawTextW(dc, text, -1, &rect, format);
  if (previousFont != nullptr) ::SelectObject(dc, previousFont);
  ::SetTextColor(dc, previousColour);
  // SetBkMode returns 0 on failure, so in that case there is no earlier mode to put back.
  if (previousMode != 0) ::SetBkMode(dc, previousMode);
}

// Gives the offset of a cx by cy item inside a width by height box. hAlign 1 centres and 2
// right-aligns; vAlign 4 centres and 8 bottom-aligns. Any other value leaves that coordinate at
// CPoint's default. For example, width 100, cx 40 and hAlign 1 give x 30.
CPoint MRender::GetOriginPoint(int width, int height, int cx, int cy, UINT hAlign, UINT vAlign) {
  CPoint point;
  if (hAlign == 1) {
    point.x = (width - cx) / 2;
  } else if (hAlign == 2) {
    point.x = width - cx;
  }
  if (vAlign == 4) {
    point.y = (height - cy) / 2;
  } else if (vAlign == 8) {
    point.y = height - cy;
  }
  return point;
}

CPoint MRender::GetOriginPoint(CRect rect, int cx, int cy, UINT hAlign, UINT vAlign) {
  const CPoint offset = GetOriginPoint(rect.Width(), rect.Height(), cx, cy, hAlign, vAlign);
  // Moves the offset to the rectangle's corner and lowers it by a further 2 pixels.
  return CPoint(rect.left + offset.x, rect.top + offset.y + 2);
}

// Fits an image into the rectangle, keeping its aspect ratio, but only when it overflows; smaller
// images keep their size, and every result is centred. In a 200 by 100 box, a 400 by 300 image has
// a ratio of 1.33, below the box's 2, so it takes the full height and becomes 133 by 100 at left
// 33.
CRect MRender::GetImageRect(int width, int height, CRect rect) {
  const int boxWidth = rect.Width();
  const int boxHeight = rect.Height();
  int w = width;
  int h = height;
  if (boxHeight > 0 && width > 0 && height > 0) {
    const double ratio = static_cast<double>(boxWidth) / boxHeight;
    // The comparisons are strict, so a 400 by 100 image in a 200 by 100 box stays unscaled and is
    // centred at left -100.
    if (width > boxWidth && height > boxHeight) {
      if (static_cast<double>(width) / height > ratio) {
        w = boxWidth;
        h = boxWidth * height / width;
      } else {
        h = boxHeight;
        w = boxHeight * width / height;
      }
    } else if (width > boxWidth && height < boxHeight) {
      w = boxWidth;
      h = boxWidth * height / width;
    } else if (width < boxWidth && height > boxHeight) {
      h = boxHeight;
      w = boxHeight * width / height;
    }
  }
  const int left = rect.left + (boxWidth - w) / 2;
  const int top = rect.top + (boxHeight - h) / 2;
  return CRect(left, top, left + w, top + h);
}

// Rotates about the centre. In y-down screen coordinates, positive degrees turn clockwise;
// rotating (1, 0) about the origin by 90 gives about (0, 1).
void MRender::RotatePoint(Gdiplus::PointF& point, float degrees, const Gdiplus::PointF& centre) {
  const double angle = degrees * 3.1415926 / 180.0;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double x = point.X - centre.X;
  const double y = point.Y - centre.Y;
  point.X = static_cast<float>(centre.X + x * c - y * s);
  point.Y = static_cast<float>(centre.Y + y * c + x * s);
}

void MRender::CheckAlphaColor(DWORD& colour) {
  // When the low 24 bits are all zero, the lowest byte becomes 1. The top byte is untouched
  // because this addition cannot carry.
  if ((colour & 0x00FFFFFF) == 0) colour += 1;
}

// Writes the bitmap as an uncompressed 24-bit BMP. Returns FALSE for a null or unreadable handle,
// or when the file cannot be opened, fully written and closed.
BOOL MRender::SaveBitmapToFile(HBITMAP bitmap, CString path) {
  BITMAP info{};
  if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(info), &info) == 0) return FALSE;
  HDC screen = ::CreateCompatibleDC(nullptr);
  const int depth = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES);
  WORD bits = 24;
  if (depth <= 1) {
    bits = 1;
  } else if (depth <= 4) {
    bits = 4;
  } else if (depth <= 8) {
    bits = 8;
  }
  // Palettes are not written; bit depths below 24 come only from displays we never have.
  if (bits < 24) bits = 24;
  const int width = info.bmWidth;
  const int height = info.bmHeight;
  // Rows are padded to whole 4-byte words: width 10 at 24 bits needs 30 bytes, stored as 32.
  const long stride = ((static_cast<long>(width) * bits + 31) / 32) * 4;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);

  // Read the bitmap bottom-up through a 32-bit DIB copy, then pack it to the file's depth.
  BYTE* dibBits = nullptr;
  HBITMAP dib = CreateARGB32Bitmap(screen, width, height, &dibBits);
  HDC source = ::CreateCompatibleDC(nullptr);
  HGDIOBJ previousSource = ::SelectObject(source, bitmap);
  // The memory DC that gave the depth also serves as the copy target, holding the DIB while
  // `source` holds the bitmap. Both selections are undone before the DCs and the DIB are deleted,
  // since GDI cannot delete a bitmap still selected into a DC.
  HGDIOBJ previousScreen = ::SelectObject(screen, dib);
  ::BitBlt(screen, 0, 0, width, height, source, 0, 0, SRCCOPY);
  ::GdiFlush();
  // The GdiFlush above makes the blit finish before the pixels are read here. If the DIB could not
  // be made, the rows stay zero-filled.
  if (dibBits != nullptr) {
    for (int row = 0; row < height; ++row) {
      const BYTE* from = dibBits + static_cast<long>(row) * width * 4;
      BYTE* to = pixels.data() + row * stride;
      for (int x = 0; x < width; ++x) {
        // Each 4-byte DIB pixel gives its first three bytes and drops the fourth. Both buffers run
        // bottom-up, so the row order is kept.
        to[x * 3 + 0] = from[x * 4 + 0];
        to[x * 3 + 1] = from[x * 4 + 1];
        to[x * 3 + 2] = from[x * 4 + 2];
      }
    }
  }
  ::SelectObject(source, previousSource);
  ::SelectObject(screen, previousScreen);
  ::DeleteDC(source);
  ::DeleteDC(screen);
  ::DeleteObject(dib);

  FILE* file = std::fopen(platform::ToUtf8(path.str()).c_str(), "wb");
  if (file == nullptr) return FALSE;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixels.size());
  BITMAPFILEHEADER fileHeader{};
  fileHeader.bfType = 0x4D42;  // "BM"
  // 54 is the 14-byte file header plus the 40-byte info header, with no palette before the pixels.
  fileHeader.bfOffBits = 54;
  fileHeader.bfSize = static_cast<DWORD>(54 + pixels.size());
  bool written = std::fwrite(&fileHeader, sizeof(fileHeader), 1, file) == 1 &&
                 std::fwrite(&header, sizeof(header), 1, file) == 1 &&
                 std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
  // A failed close also counts as a failed save.
  written = (std::fclose(file) == 0) && written;
  return written ? TRUE : FALSE;
}

}  // namespace Zelvo
