// Packed device-independent bitmaps: the CF_DIB data of drags, read without
// trusting the bytes.
#include <cstring>

#include "platform/core/drag_drop.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_decode.h"

namespace {

// Copies four bytes instead of casting, so an unaligned offset into the DIB can be read; the value
// comes out in host byte order.
std::uint32_t ReadU32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Shift and width of a channel mask, for spreading its value over 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Scales the masked field to 0..255, rounded to nearest. For the 5-bit mask 0x7C00 (shift 10,
  // bits 5, max 31), a field value of 16 gives (16*255 + 15) / 31 = 132, and 31 gives 255. A zero
  // mask or width yields 0.
  std::uint8_t Of(std::uint32_t pixel) const {
    if (mask == 0 || bits == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> shift;
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255 + max / 2) / max);
  }
};

// The shift is the lowest set bit, and the width is the run of set bits from there. For example,
// 0x03E0 gives shift 5 and bits 5. A zero mask keeps both at 0.
Channel MakeChannel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask == 0) return c;
  while (((mask >> c.shift) & 1u) == 0) ++c.shift;
  while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1u) != 0) ++c.bits;
  return c;
}

}  // namespace

// Reads a 12-byte core header or an info header of at least 40 bytes, and checks size,
// compression, depth, masks and palette against `size`. It then converts every pixel into a new
// top-down 32-bit DIB section, with premultiplied alpha. Every rejected or truncated input returns
// nullptr before any pixel is read.
HBITMAP platform::CreateBitmapFromPackedDib(const void* dib, std::size_t size) {
  if (dib == nullptr || size < 12) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(dib);
  const std::uint32_t headerSize = ReadU32(bytes);
  long long width = 0, height = 0;
  int bitCount = 0;
  std::uint32_t compression = BI_RGB, coloursUsed = 0;
  bool core = false;
  // The core header has unsigned 16-bit sizes, so its height is never negative and its rows are
  // always bottom-up.
  if (headerSize == 12) {
    core = true;
    std::uint16_t w, h, planes, bits;
    std::memcpy(&w, bytes + 4, 2);
    std::memcpy(&h, bytes + 6, 2);
    std::memcpy(&planes, bytes + 8, 2);
    std::memcpy(&bits, bytes + 10, 2);
    width = w;
    height = h;
    bitCount = bits;
  } else if (headerSize >= 40 && headerSize <= size) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes, sizeof h);
    width = h.biWidth;
    height = h.biHeight;
    bitCount = h.biBitCount;
    compression = h.biCompression;
    coloursUsed = h.biClrUsed;
  } else {
    return nullptr;
  }
  // A positive height means the last row comes first. A negative height means the rows are
  // top-down, so it is made positive after the direction is noted.
  const bool bottomUp = height > 0;
  if (height < 0) height = -height;
  // Width and height come from 32-bit fields, so their product fits in a long long. The cap on
  // pixels bounds the allocation and the row arithmetic below.
  if (width <= 0 || height <= 0 || width * height > kMaxDibPixels) return nullptr;
  constexpr std::uint32_t kBitfields = 3;
  if (compression != BI_RGB && !(compression == kBitfields && (bitCount == 16 || bitCount == 32))) return nullptr;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return nullptr;
  }
  // The colour table, then the bits.
  std::size_t offset = headerSize;
  std::size_t paletteCount = 0;
  const std::size_t entryBytes = core ? 3 : 4;
  if (bitCount <= 8) {
    // When a non-core header has a nonzero colours-used count, that count is taken; otherwise the
    // table is full. For example, 4 bits with a count of 0 gives 16 entries, which is 64 bytes in
    // a 4-byte-entry table.
    paletteCount = (!core && coloursUsed != 0) ? coloursUsed : (std::size_t{1} << bitCount);
    if (paletteCount > 256) return nullptr;
  }
  // These defaults apply without bit fields: 8-8-8 colour with alpha in the top byte for 32 bits,
  // and 5-5-5 for 16 bits.
  Channel red = MakeChannel(0x00FF0000), green = MakeChannel(0x0000FF00), blue = MakeChannel(0x000000FF);
  Channel alpha = MakeChannel(bitCount == 32 ? 0xFF000000u : 0);
  if (bitCount == 16) {
    red = MakeChannel(0x7C00);
    green = MakeChannel(0x03E0);
    blue = MakeChannel(0x001F);
  }
  if (compression == kBitfields) {
    // The masks follow a 40-byte header; larger headers carry them inside.
    const std::size_t at = headerSize == 40 ? offset : 40;
    if (at + 12 > size) return nullptr;
    red = MakeChannel(ReadU32(bytes + at));
    green = MakeChannel(ReadU32(bytes + at + 4));
    blue = MakeChannel(ReadU32(bytes + at + 8));
    // An alpha mask is taken only from a header of at least 56 bytes; otherwise alpha stays
    // unused.
    alpha = MakeChannel(headerSize >= 56 && at + 16 <= size ? ReadU32(bytes + at + 12) : 0);
    if (headerSize == 40) offset += 12;
  }
  const unsigned char* palette = bytes + offset;
  offset += paletteCount * entryBytes;
  // Rows are padded to whole 4-byte words. For example, width 3 at 24 bits gives (72 + 31) / 32 =
  // 3 words, which is 12 bytes.
  const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
  // `offset` is tested first, so `size - offset` cannot wrap around.
  if (offset > size || rowBytes * static_cast<std::size_t>(height) > size - offset) return nullptr;
  const unsigned char* bits = bytes + offset;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  // The negative height makes the output top-down, so output row y is the picture's y-th row from
  // the top.
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* outBits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &outBits, nullptr, 0);
  platform::Bitmap* out = platform::GetBitmapPixels(bitmap);
  // Covers a failed CreateDIBSection as well as a handle without pixels.
  if (out == nullptr) return nullptr;

  // A 32-bit picture whose alpha bytes are all 0 is opaque (the usual DIB
  // leaves them unused).
  bool anyAlpha = false;
  // This pass runs before any conversion: if every alpha value is 0, `anyAlpha` stays false and
  // every pixel is written opaque.
  if (alpha.mask != 0) {
    for (long long y = 0; y < height && !anyAlpha; ++y) {
      const unsigned char* row = bits + static_cast<std::size_t>(y) * rowBytes;
      for (long long x = 0; x < width; ++x) {
        if (alpha.Of(ReadU32(row + x * 4)) != 0) {
          anyAlpha = true;
          break;
        }
      }
    }
  }
  for (long long y = 0; y < height; ++y) {
    // For a bottom-up source, output row y comes from stored row height-1-y.
    const unsigned char* row = bits + static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * rowBytes;
    std::uint32_t* target = out->row(static_cast<int>(y));
    for (long long x = 0; x < width; ++x) {
      std::uint8_t r = 0, g = 0, b = 0, a = 255;
      if (bitCount <= 8) {
        const std::size_t bitIndex = static_cast<std::size_t>(x) * bitCount;
        // Pixels are packed from the most significant bit. For example, at 4 bits, x=2 gives
        // bitIndex 8, byte 1, shift 4 (the high nibble), and x=3 gives shift 0 (the low nibble).
        const unsigned value = (row[bitIndex / 8] >> (8 - bitCount - bitIndex % 8)) & ((1u << bitCount) - 1);
        // An index past the colour table leaves the pixel opaque black.
        if (value < paletteCount) {
          const unsigned char* entry = palette + value * entryBytes;
          b = entry[0];
          g = entry[1];
          r = entry[2];
        }
      } else if (bitCount == 24) {
        const unsigned char* p = row + x * 3;
        b = p[0];
        g = p[1];
        r = p[2];
      } else {
        std::uint32_t pixel;
        if (bitCount == 16) {
          std::uint16_t v;
          std::memcpy(&v, row + x * 2, 2);
          pixel = v;
        } else {
          pixel = ReadU32(row + x * 4);
        }
        r = red.Of(pixel);
        g = green.Of(pixel);
        b = blue.Of(pixel);
        if (anyAlpha) a = alpha.Of(pixel);
      }
      // The target stores premultiplied pixels; alpha 255 leaves the colour unchanged.
      target[x] = platform::PremultiplyRgba(r, g, b, a);
    }
  }
  out->MarkDirty();
  return bitmap;
}

// Returns nullptr when the handle has no pixels; otherwise it encodes them as below.
HGLOBAL platform::CreatePackedDib(HBITMAP bitmap) {
  platform::Bitmap* pixels = platform::GetBitmapPixels(bitmap);
  if (pixels == nullptr) return nullptr;
  return platform::CreatePackedDibFromPixels(*pixels);
}

// Flushes the source, then writes a 40-byte info header followed by bottom-up 32-bit BI_RGB rows
// with no colour table. Each pixel is turned back from premultiplied to straight alpha. The caller
// gets the unlocked global block.
HGLOBAL platform::CreatePackedDibFromPixels(const platform::Bitmap& source) {
  const platform::Bitmap* pixels = &source;
  pixels->Flush();
  const int width = pixels->width(), height = pixels->height();
  const std::size_t imageBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  HGLOBAL block = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + imageBytes);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  // A failed GlobalAlloc also arrives here, because locking it yields null.
  if (bytes == nullptr) return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(imageBytes);
  std::memcpy(bytes, &header, sizeof header);
  unsigned char* bits = bytes + sizeof header;
  for (int y = 0; y < height; ++y) {
    // The header's height is positive, so the first stored row must be the bottom one.
    const std::uint32_t* row = pixels->row(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (a != 0 && a != 255) {
        // Back to straight alpha, rounded to nearest.
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      unsigned char* out = bits + (static_cast<std::size_t>(y) * width + x) * 4;
      // Clamping handles a stored channel that exceeds its alpha, which would otherwise divide out
      // above 255.
      out[0] = static_cast<unsigned char>(b > 255 ? 255 : b);
      out[1] = static_cast<unsigned char>(g > 255 ? 255 : g);
      out[2] = static_cast<unsigned char>(r > 255 ? 255 : r);
      out[3] = static_cast<unsigned char>(a);
    }
  }
  GlobalUnlock(block);
  return block;
}
