// Icons: a premultiplied picture and a hot spot, made from bitmaps or decoded from image bytes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_decode.h"

namespace platform {

namespace {

// Copies the source row by row into a new icon of the same size and registers it. If registration
// fails, RegisterIcon deletes the icon and null is returned.
HICON IconFromBitmap(const Bitmap& source) {
  auto icon = std::make_unique<IconObject>(source.width(), source.height());
  source.Flush();
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(icon->pixels.row(y), source.row(y), sizeof(std::uint32_t) * static_cast<size_t>(source.width()));
  icon->pixels.MarkDirty();
  return RegisterIcon(std::move(icon));
}

}  // namespace

HICON CreateIconFromImageBytes(const void* data, std::size_t size) {
  std::vector<DecodedFrame> frames;
  bool animated = false;
  // Only the first decoded frame is used, and the animated flag is read and then dropped.
  if (!DecodeImage(static_cast<const std::uint8_t*>(data), size, &frames, &animated)) return nullptr;
  return IconFromBitmap(*frames[0].pixels);
}

const Bitmap* GetIconBitmap(HICON icon) {
  IconObject* o = LookupIcon(icon);
  // The pointer refers to memory inside the icon object, so it lasts only until DestroyIcon
  // deletes that object.
  return o ? &o->pixels : nullptr;
}

}  // namespace platform

using namespace platform;

HICON CreateIconIndirect(ICONINFO* info) {
  if (!info) return nullptr;
  BitmapObject* colour = LookupBitmap(info->hbmColor);
  BitmapObject* mask = LookupBitmap(info->hbmMask);
  // A colour bitmap is required and the mask is optional. Without a mask, every pixel is copied as
  // it is.
  if (!colour) return nullptr;
  const Bitmap& c = *colour->pixels;
  auto icon = std::make_unique<IconObject>(c.width(), c.height());
  c.Flush();
  for (int y = 0; y < c.height(); ++y) {
    std::uint32_t* out = icon->pixels.row(y);
    const std::uint32_t* in = c.row(y);
    for (int x = 0; x < c.width(); ++x) {
      // A set mask bit (white in the mask bitmap) means transparent.
      const bool masked = mask && (mask->pixels->PixelAt(x, y) & 0x00FFFFFF) != 0;
      // Masked pixels become 0 in all four bytes, alpha included.
      out[x] = masked ? 0 : in[x];
    }
  }
  icon->pixels.MarkDirty();
  icon->isIcon = info->fIcon != FALSE;
  icon->hotX = info->xHotspot;
  icon->hotY = info->yHotspot;
  return RegisterIcon(std::move(icon));
}

BOOL DestroyIcon(HICON icon) {
  IconObject* o = LookupIcon(icon);
  // UnregisterIcon also deletes the object, so after TRUE both the handle and any bitmap pointer
  // from GetIconBitmap are gone.
  return o && UnregisterIcon(o) ? TRUE : FALSE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  IconObject* o = LookupIcon(icon);
  if (!o || !info) return FALSE;
  // Each call makes two new bitmap objects for the caller. The mask is white where alpha is zero,
  // the same rule CreateIconIndirect reads, so transparent pixels survive a round trip.
  auto colour = std::make_unique<BitmapObject>(o->pixels.width(), o->pixels.height(), Bitmap::RowOrder::TopDown, false);
  auto mask = std::make_unique<BitmapObject>(o->pixels.width(), o->pixels.height(), Bitmap::RowOrder::TopDown, false);
  o->pixels.Flush();
  for (int y = 0; y < o->pixels.height(); ++y) {
    for (int x = 0; x < o->pixels.width(); ++x) {
      const std::uint32_t p = o->pixels.row(y)[x];
      colour->pixels->row(y)[x] = p;
      mask->pixels->row(y)[x] = (p >> 24) == 0 ? 0x00FFFFFFu : 0u;
    }
  }
  colour->pixels->MarkDirty();
  mask->pixels->MarkDirty();
  info->fIcon = o->isIcon ? TRUE : FALSE;
  info->xHotspot = o->hotX;
  info->yHotspot = o->hotY;
  info->hbmColor = static_cast<HBITMAP>(RegisterObject(std::move(colour)));
  info->hbmMask = static_cast<HBITMAP>(RegisterObject(std::move(mask)));
  return TRUE;
}

HICON ExtractAssociatedIconW(HINSTANCE instance, LPWSTR path, WORD* index) {
  // index reports 0 on every path. The whole file is read in 64 KiB chunks and decoded as one
  // image.
  if (index) *index = 0;
  if (!path) return nullptr;
  FILE* file = std::fopen(ToUtf8(path).c_str(), "rb");
  if (!file) return nullptr;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return CreateIconFromImageBytes(bytes.data(), bytes.size());
}
