// GDI+ images and bitmaps: decoding, frames, thumbnails, pixel access, conversions to GDI.
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdiplus.h"
#include "platform/gdi/image_decode.h"

namespace Gdiplus {

namespace {

// Returns false only for a null name or a file that cannot be opened. Otherwise the file is read
// in 64 KiB chunks and each chunk is appended to bytes, so an empty file returns true with nothing
// appended.
bool ReadFile(const WCHAR* fileName, std::vector<std::uint8_t>* bytes) {
  if (!fileName) return false;
  FILE* file = std::fopen(platform::ToUtf8(fileName).c_str(), "rb");
  if (!file) return false;
  std::uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  std::fclose(file);
  return true;
}

// The source is flushed before its rows are read, and the copy is marked dirty after its rows are
// written. Every direct row access in this file uses that same pairing. Only width pixels per row
// are copied, so any stride padding is not carried over.
std::unique_ptr<platform::Bitmap> CopyOf(const platform::Bitmap& source) {
  auto copy = std::make_unique<platform::Bitmap>(source.width(), source.height());
  source.Flush();
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(copy->row(y), source.row(y), sizeof(std::uint32_t) * static_cast<size_t>(source.width()));
  copy->MarkDirty();
  return copy;
}

// Converts one premultiplied pixel to straight alpha, rounding each colour channel and capping it
// at 255. For example, a=128 and a channel of 64 gives (64*255+64)/128 = 128. Alpha 0 yields
// all-zero and alpha 255 is returned unchanged.
std::uint32_t Unpremultiply(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  std::uint32_t out = a << 24;
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t v = (p >> (8 * c)) & 0xFF;
    out |= std::min<std::uint32_t>((v * 255 + a / 2) / a, 255) << (8 * c);
  }
  return out;
}

// Splits a straight ARGB value into red, green, blue and alpha bytes, in the order PremultiplyRgba
// takes them.
std::uint32_t Premultiply(std::uint32_t argb) {
  return platform::PremultiplyRgba(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                   static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Image.

Image::Image(const WCHAR* fileName, BOOL) {
  std::vector<std::uint8_t> bytes;
  // FileNotFound covers only a file that cannot be opened; data that opens but fails to decode is
  // reported by Decode as UnknownImageFormat.
  if (!ReadFile(fileName, &bytes)) {
    lastStatus_ = FileNotFound;
    return;
  }
  Decode(bytes.data(), bytes.size());
}

Image::~Image() = default;

Image* Image::FromFile(const WCHAR* fileName, BOOL useEmbeddedColorManagement) {
  // Images loaded from files are always created as Bitmap objects, which the caller deletes.
  return Bitmap::FromFile(fileName, useEmbeddedColorManagement);
}

Image* Image::FromMemory(const void* data, std::size_t size) {
  // An object is returned even when decoding fails; the failure shows only through GetLastStatus.
  auto* bitmap = new Bitmap();
  bitmap->Decode(static_cast<const std::uint8_t*>(data), size);
  return bitmap;
}

void Image::Decode(const std::uint8_t* data, std::size_t size) {
  std::vector<platform::DecodedFrame> decoded;
  bool animated = false;
  if (!platform::DecodeImage(data, size, &decoded, &animated)) {
    lastStatus_ = UnknownImageFormat;
    return;
  }
  std::vector<Frame> frames;
  // Pixel ownership moves from each decoded frame into a Frame. The decoder's animated flag later
  // decides whether frames are reported under the time or the page dimension.
  for (auto& d : decoded) frames.push_back(Frame{std::move(d.pixels), d.delayMs});
  SetFrames(std::move(frames), animated);
}

void Image::SetFrames(std::vector<Frame> frames, bool animated) {
  frames_ = std::move(frames);
  animated_ = animated;
  // The active frame is reset to the first one. An empty frame list leaves the status at
  // UnknownImageFormat, so an image without frames never reports Ok.
  activeFrame_ = 0;
  lastStatus_ = frames_.empty() ? UnknownImageFormat : Ok;
}

platform::Bitmap* Image::ActiveFrame() const {
  // Returns null when there are no frames; every pixel accessor checks for that and fails or
  // returns 0.
  return activeFrame_ < frames_.size() ? frames_[activeFrame_].pixels.get() : nullptr;
}

UINT Image::GetWidth() {
  platform::Bitmap* b = ActiveFrame();
  return b ? static_cast<UINT>(b->width()) : 0;
}

UINT Image::GetHeight() {
  platform::Bitmap* b = ActiveFrame();
  return b ? static_cast<UINT>(b->height()) : 0;
}

Status Image::GetLastStatus() const { return lastStatus_; }

Image* Image::Clone() {
  auto* copy = new Bitmap();
  std::vector<Frame> frames;
  // Every frame is deep-copied, so the clone and the original never share pixels.
  for (const Frame& f : frames_) frames.push_back(Frame{CopyOf(*f.pixels), f.delayMs});
  copy->SetFrames(std::move(frames), animated_);
  // This is set after SetFrames because SetFrames resets the index to 0.
  copy->activeFrame_ = activeFrame_;
  // A frameless clone keeps the source's own status, such as FileNotFound, instead of the
  // UnknownImageFormat that SetFrames assigns.
  if (frames_.empty()) copy->lastStatus_ = lastStatus_;
  return copy;
}

Image* Image::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, void*, void*) {
  platform::Bitmap* source = ActiveFrame();
  if (!source) {
    auto* empty = new Bitmap();
    empty->lastStatus_ = InvalidParameter;
    return empty;
  }
  // When both sizes are 0 the thumbnail keeps the source size. Otherwise each given size is used
  // as is, and a 0 side becomes a 1-pixel bitmap side while the draw rectangle keeps 0.
  const int w = thumbWidth == 0 && thumbHeight == 0 ? source->width() : static_cast<int>(thumbWidth);
  const int h = thumbWidth == 0 && thumbHeight == 0 ? source->height() : static_cast<int>(thumbHeight);
  auto* thumb = new Bitmap(w > 0 ? w : 1, h > 0 ? h : 1);
  Graphics g(thumb);
  g.SetInterpolationMode(InterpolationModeHighQualityBilinear);
  // Draws this image, whose active frame is the source, scaled into the whole thumbnail.
  g.DrawImage(this, RectF(0, 0, static_cast<REAL>(w), static_cast<REAL>(h)), 0, 0, static_cast<REAL>(source->width()),
              static_cast<REAL>(source->height()), UnitPixel);
  return thumb;
}

// There is one dimension whenever any frame exists: time for animated images, page otherwise.
UINT Image::GetFrameDimensionsCount() { return frames_.empty() ? 0 : 1; }

Status Image::GetFrameDimensionsList(GUID* dimensionIds, UINT count) {
  // The caller's array must hold at least the one entry written below.
  if (!dimensionIds || count < GetFrameDimensionsCount() || frames_.empty()) return SetStatus(InvalidParameter);
  dimensionIds[0] = animated_ ? FrameDimensionTime : FrameDimensionPage;
  return Ok;
}

UINT Image::GetFrameCount(const GUID* dimensionId) {
  if (!dimensionId || frames_.empty()) return 0;
  const GUID mine = animated_ ? FrameDimensionTime : FrameDimensionPage;
  // Only the image's own dimension reports frames; an animated image with 10 frames asked for the
  // page dimension returns 0.
  return *dimensionId == mine ? static_cast<UINT>(frames_.size()) : 0;
}

Status Image::SelectActiveFrame(const GUID* dimensionId, UINT frameIndex) {
  // A wrong or null dimension fails here because GetFrameCount returns 0 for it.
  if (GetFrameCount(dimensionId) == 0 || frameIndex >= frames_.size()) return SetStatus(InvalidParameter);
  activeFrame_ = frameIndex;
  return Ok;
}

UINT Image::GetFrameDelay(UINT frameIndex) const {
  // An out-of-range index yields a delay of 0.
  return frameIndex < frames_.size() ? frames_[frameIndex].delayMs : 0;
}

// ---------------------------------------------------------------------------------------------
// Bitmap.

struct Bitmap::Lock {
  // Records the region locked in frame coordinates, the lock mode bits and the requested format,
  // so UnlockBits can convert the buffer back into the same place.
  Rect rect;
  UINT flags;
  PixelFormat format;
  std::vector<std::uint32_t> buffer;  // straight-alpha copy; empty when locked in place
};

Bitmap::Bitmap(INT width, INT height, PixelFormat) {
  std::vector<Frame> frames;
  frames.push_back(Frame{std::make_unique<platform::Bitmap>(width, height), 0});
  SetFrames(std::move(frames), false);
  // A frame is still created for a zero or negative size, but the status marks the bitmap invalid.
  if (width <= 0 || height <= 0) lastStatus_ = InvalidParameter;
}

Bitmap::Bitmap(const WCHAR* fileName, BOOL) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(fileName, &bytes)) {
    lastStatus_ = FileNotFound;
    return;
  }
  Decode(bytes.data(), bytes.size());
}

Bitmap::Bitmap(HBITMAP bitmap, HPALETTE) {
  // The source's pixels are copied, and every copied pixel gets alpha 255 so the result is opaque
  // whatever the top byte held. The original HBITMAP is left untouched.
  platform::Bitmap* source = platform::GetBitmapPixels(bitmap);
  if (!source) {
    lastStatus_ = InvalidParameter;
    return;
  }
  auto copy = CopyOf(*source);
  for (int y = 0; y < copy->height(); ++y) {
    std::uint32_t* row = copy->row(y);
    for (int x = 0; x < copy->width(); ++x) row[x] |= 0xFF000000u;
  }
  copy->MarkDirty();
  std::vector<Frame> frames;
  frames.push_back(Frame{std::move(copy), 0});
  SetFrames(std::move(frames), false);
}

Bitmap::~Bitmap() = default;

Bitmap* Bitmap::FromFile(const WCHAR* fileName, BOOL useEmbeddedColorManagement) {
  // The caller owns the returned object and checks its status for load failures.
  return new Bitmap(fileName, useEmbeddedColorManagement);
}

Status Bitmap::GetPixel(INT x, INT y, Color* colour) {
  platform::Bitmap* b = ActiveFrame();
  if (!b || !colour || x < 0 || y < 0 || x >= b->width() || y >= b->height()) return SetStatus(InvalidParameter);
  // Frames store premultiplied pixels, so the colour is converted to straight ARGB before it is
  // returned.
  colour->SetValue(Unpremultiply(b->PixelAt(x, y)));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& colour) {
  platform::Bitmap* b = ActiveFrame();
  if (!b || x < 0 || y < 0 || x >= b->width() || y >= b->height()) return SetStatus(InvalidParameter);
  // The straight ARGB colour is premultiplied before it is stored.
  b->SetPixel(x, y, Premultiply(colour.GetValue()));
  return Ok;
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  platform::Bitmap* b = ActiveFrame();
  // Only one lock may exist at a time. A second LockBits returns WrongState, while a missing frame
  // or null data returns InvalidParameter.
  if (!b || !data || lock_) return SetStatus(b && lock_ ? WrongState : InvalidParameter);
  Rect r = rect ? *rect : Rect(0, 0, b->width(), b->height());
  // The rectangle must lie wholly inside the active frame and have positive size.
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > b->width() || r.Y + r.Height > b->height())
    return SetStatus(InvalidParameter);
  if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB && format != PixelFormat32bppRGB)
    return SetStatus(InvalidParameter);
  lock_ = std::make_unique<Lock>();
  lock_->rect = r;
  lock_->flags = flags;
  lock_->format = format;
  // Flushing first makes the rows exposed or copied below current.
  b->Flush();
  data->Width = static_cast<UINT>(r.Width);
  data->Height = static_cast<UINT>(r.Height);
  data->PixelFormat = format;
  data->Reserved = 0;
  // Premultiplied ARGB matches the storage format, so the caller gets a pointer straight into the
  // frame with the frame's own stride and no copy.
  if (format == PixelFormat32bppPARGB) {
    data->Stride = b->stride();
    data->Scan0 = b->row(r.Y) + r.X;
    return Ok;
  }
  // The two other formats work on a private buffer. For example, a 10x2 rectangle uses 20 pixels
  // with a stride of 40 bytes.
  lock_->buffer.resize(static_cast<size_t>(r.Width) * static_cast<size_t>(r.Height));
  for (int y = 0; y < r.Height; ++y) {
    const std::uint32_t* in = b->row(r.Y + y) + r.X;
    std::uint32_t* out = &lock_->buffer[static_cast<size_t>(y) * static_cast<size_t>(r.Width)];
    for (int x = 0; x < r.Width; ++x)
      out[x] = format == PixelFormat32bppRGB ? (in[x] | 0xFF000000u) : Unpremultiply(in[x]);
  }
  data->Stride = r.Width * 4;
  data->Scan0 = lock_->buffer.data();
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
  platform::Bitmap* b = ActiveFrame();
  // A missing lock, frame or data pointer gives WrongState; data is not otherwise read.
  if (!b || !lock_ || !data) return SetStatus(WrongState);
  const Lock& l = *lock_;
  // Only write-mode locks with a private buffer copy back. In-place premultiplied locks were
  // written directly, and read-only buffers are discarded.
  if ((l.flags & ImageLockModeWrite) && !l.buffer.empty()) {
    for (int y = 0; y < l.rect.Height; ++y) {
      const std::uint32_t* in = &l.buffer[static_cast<size_t>(y) * static_cast<size_t>(l.rect.Width)];
      std::uint32_t* out = b->row(l.rect.Y + y) + l.rect.X;
      for (int x = 0; x < l.rect.Width; ++x)
        out[x] = l.format == PixelFormat32bppRGB ? (in[x] | 0xFF000000u) : Premultiply(in[x]);
    }
  }
  // The frame is marked dirty even after a read-only lock.
  b->MarkDirty();
  lock_.reset();
  return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* bitmap) {
  platform::Bitmap* b = ActiveFrame();
  if (!b || !bitmap) return SetStatus(InvalidParameter);
  // The result is a new top-down bitmap object of the frame's size; the handle comes from
  // registering it below.
  auto object = std::make_unique<platform::BitmapObject>(b->width(), b->height(), platform::Bitmap::RowOrder::TopDown, true);
  // Composites the premultiplied frame over the premultiplied background: each channel, alpha
  // included, becomes source plus background scaled by (255 minus source alpha), capped at 255. A
  // fully opaque source pixel is copied unchanged, and a fully transparent one yields the
  // background.
  const std::uint32_t bg = Premultiply(background.GetValue());
  b->Flush();
  for (int y = 0; y < b->height(); ++y) {
    const std::uint32_t* in = b->row(y);
    std::uint32_t* out = object->pixels->row(y);
    for (int x = 0; x < b->width(); ++x) {
      const std::uint32_t s = in[x];
      const std::uint32_t inv = 255 - (s >> 24);
      std::uint32_t p = 0;
      for (int c = 0; c < 4; ++c)
        p |= std::min<std::uint32_t>(((s >> (8 * c)) & 0xFF) + platform::Div255(((bg >> (8 * c)) & 0xFF) * inv), 255)
             << (8 * c);
      out[x] = p;
    }
  }
  object->pixels->MarkDirty();
  *bitmap = static_cast<HBITMAP>(platform::RegisterObject(std::move(object)));
  return Ok;
}

Status Bitmap::GetHICON(HICON* icon) {
  platform::Bitmap* b = ActiveFrame();
  if (!b || !icon) return SetStatus(InvalidParameter);
  // The icon receives the frame's premultiplied pixels as they are, with no alpha or colour
  // conversion.
  auto object = std::make_unique<platform::IconObject>(b->width(), b->height());
  b->Flush();
  for (int y = 0; y < b->height(); ++y)
    std::memcpy(object->pixels.row(y), b->row(y), sizeof(std::uint32_t) * static_cast<size_t>(b->width()));
  object->pixels.MarkDirty();
  *icon = platform::RegisterIcon(std::move(object));
  return Ok;
}

}  // namespace Gdiplus
