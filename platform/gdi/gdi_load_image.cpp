// LoadImageW: icons and bitmaps from module resources and files, with the icon size choice of
// multi-image .ico files.
#include "platform/gdi/load_image.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/image_decode.h"
#include "platform/system/resources.h"

namespace platform {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian reads: bytes 0x34 followed by 0x12 give 0x1234. Dword widens the top byte before
// shifting so that bit 31 does not land in a signed int.
unsigned Word(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Dword(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One directory record. A width or height byte of 0 is stored as 256, and index lets the record's
// raw bytes be found again.
struct IcoEntry {
  unsigned index;  // position in the directory
  int width;
  int height;
  int bits;
  std::uint32_t size;
  std::uint32_t offset;
};

// The .ico header is 6 bytes (reserved, type, count), followed by one 16-byte record per image.
constexpr std::size_t kIcoHeader = 6;
constexpr std::size_t kIcoEntry = 16;

// The directory of an .ico file; empty when the bytes are not one, or an entry's image lies
// outside them.
std::vector<IcoEntry> IcoDirectory(const Bytes& data) {
  std::vector<IcoEntry> entries;
  // The reserved word must be 0 and the type 1; any other type yields an empty directory, so the
  // caller decodes the bytes as a plain image.
  if (data.size() < kIcoHeader || Word(&data[0]) != 0 || Word(&data[2]) != 1) return entries;
  const unsigned count = Word(&data[4]);
  if (count == 0 || data.size() < kIcoHeader + kIcoEntry * count) return entries;
  for (unsigned i = 0; i < count; ++i) {
    const std::uint8_t* e = &data[kIcoHeader + kIcoEntry * i];
    IcoEntry entry{i, e[0] ? e[0] : 256, e[1] ? e[1] : 256, static_cast<int>(Word(e + 6)), Dword(e + 8), Dword(e + 12)};
    // A depth of 0 falls back to the palette count: 2 colours mean 1 bit, 16 mean 4, and anything
    // else, 0 included, means 8.
    if (entry.bits == 0) {  // older files give only the palette size
      const unsigned colours = e[2];
      entry.bits = colours == 2 ? 1 : colours == 16 ? 4 : 8;
    }
    // Testing size against data.size() - offset instead of offset + size avoids 32-bit wraparound.
    // One bad entry empties the whole directory.
    if (entry.size == 0 || entry.offset > data.size() || entry.size > data.size() - entry.offset) return {};
    entries.push_back(entry);
  }
  return entries;
}

// The entry nearest to width x height: least |dw| + |dh|, then depth nearest to 32, then first.
std::size_t BestEntry(const std::vector<IcoEntry>& entries, int width, int height) {
  std::size_t best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  long bestDepthGap = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const long distance = std::labs(entries[i].width - width) + std::labs(entries[i].height - height);
    const long depthGap = std::labs(32 - entries[i].bits);
    if (distance < bestDistance || (distance == bestDistance && depthGap < bestDepthGap)) {
      best = i;
      bestDistance = distance;
      bestDepthGap = depthGap;
    }
  }
  return best;
}

std::unique_ptr<Bitmap> Decode(const std::uint8_t* data, std::size_t size) {
  std::vector<DecodedFrame> frames;
  bool animated = false;
  if (!DecodeImage(data, size, &frames, &animated) || frames.empty()) return nullptr;
  return std::move(frames[0].pixels);
}

// One image of an .ico: a PNG stream is decoded as it is; a DIB entry is given to the decoder
// as an .ico of its own holding just that entry.
std::unique_ptr<Bitmap> DecodeIcoEntry(const Bytes& data, const IcoEntry& entry) {
  const std::uint8_t* image = &data[entry.offset];
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The PNG check needs at least the eight signature bytes in the entry.
  if (entry.size >= sizeof kPng && std::memcmp(image, kPng, sizeof kPng) == 0) return Decode(image, entry.size);
  // The copied header keeps reserved and type, and the count is rewritten to 1. The first 12
  // record bytes follow unchanged, then a new offset of 22 points straight after this single
  // record.
  Bytes single(data.begin(), data.begin() + kIcoHeader);
  single[4] = 1;  // one image
  single[5] = 0;
  const std::uint8_t* record = &data[kIcoHeader + kIcoEntry * entry.index];
  single.insert(single.end(), record, record + 12);
  const std::uint32_t offset = kIcoHeader + kIcoEntry;
  for (int shift = 0; shift < 32; shift += 8) single.push_back(static_cast<std::uint8_t>(offset >> shift));
  single.insert(single.end(), image, image + entry.size);
  return Decode(single.data(), single.size());
}

// `source` scaled to width x height (smooth filtering), or itself when already that size.
std::unique_ptr<Bitmap> ScaledTo(std::unique_ptr<Bitmap> source, int width, int height) {
  // Scaling goes through cairo. PAD extension keeps the edges from fading into transparency, and
  // the SOURCE operator replaces out's pixels instead of blending over them.
  if (source->width() == width && source->height() == height) return source;
  auto out = std::make_unique<Bitmap>(width, height);
  source->Flush();
  cairo_t* cr = cairo_create(out->surface());
  cairo_scale(cr, static_cast<double>(width) / source->width(), static_cast<double>(height) / source->height());
  cairo_set_source_surface(cr, source->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  out->Flush();
  return out;
}

// Bytes are appended to out, not assigned. A read error returns false even when some bytes were
// read.
bool ReadFile(LPCWSTR path, Bytes* out) {
  FILE* file = std::fopen(ToUtf8(path).c_str(), "rb");
  if (!file) return false;
  std::uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->insert(out->end(), buffer, buffer + n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// Resource types are tried in order, and the first one found with a non-empty body is copied out.
bool ReadResource(HINSTANCE instance, LPCWSTR name, std::initializer_list<LPCWSTR> types, Bytes* out) {
  for (LPCWSTR type : types) {
    HRSRC found = FindResourceW(instance, name, type);
    if (!found) continue;
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(instance, found)));
    const DWORD size = SizeofResource(instance, found);
    if (!bytes || size == 0) continue;
    out->assign(bytes, bytes + size);
    return true;
  }
  return false;
}

HICON IconFrom(const Bitmap& pixels) {
  auto icon = std::make_unique<IconObject>(pixels.width(), pixels.height());
  pixels.Flush();
  for (int y = 0; y < pixels.height(); ++y)
    std::memcpy(icon->pixels.row(y), pixels.row(y), sizeof(std::uint32_t) * static_cast<std::size_t>(pixels.width()));
  icon->pixels.MarkDirty();
  return RegisterIcon(std::move(icon));
}

HBITMAP BitmapFrom(const Bitmap& pixels) {
  auto bitmap = std::make_unique<BitmapObject>(pixels.width(), pixels.height(), Bitmap::RowOrder::TopDown, false);
  pixels.Flush();
  for (int y = 0; y < pixels.height(); ++y)
    std::memcpy(bitmap->pixels->row(y), pixels.row(y),
                sizeof(std::uint32_t) * static_cast<std::size_t>(pixels.width()));
  bitmap->pixels->MarkDirty();
  return static_cast<HBITMAP>(RegisterObject(std::move(bitmap)));
}

}  // namespace

}  // namespace platform

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  using namespace platform;
  // Only icons and bitmaps are handled, and negative sizes are refused.
  if (!name || (type != IMAGE_ICON && type != IMAGE_BITMAP) || cx < 0 || cy < 0) return nullptr;
  Bytes data;
  if (flags & LR_LOADFROMFILE) {
    // A file load needs a real path; an integer resource name fails.
    if (IS_INTRESOURCE(name) || !ReadFile(name, &data)) return nullptr;
  } else {
    const bool found = type == IMAGE_ICON ? ReadResource(instance, name, {L"ICO", L"PNG"}, &data)
                                          : ReadResource(instance, name, {L"BMP", L"PNG"}, &data);
    if (!found) return nullptr;
  }
  if (type == IMAGE_ICON && (flags & LR_DEFAULTSIZE)) {
    // LR_DEFAULTSIZE replaces only a zero dimension with the system icon size.
    if (cx == 0) cx = kSystemIconSize;
    if (cy == 0) cy = kSystemIconSize;
  }
  std::unique_ptr<Bitmap> pixels;
  const std::vector<IcoEntry> entries = IcoDirectory(data);
  if (!entries.empty()) {
    const IcoEntry& first = entries.front();
    // A zero dimension is matched against the first entry's size, so a request of 0x0 prefers
    // entries shaped like the first.
    const std::size_t best = BestEntry(entries, cx ? cx : first.width, cy ? cy : first.height);
    pixels = DecodeIcoEntry(data, entries[best]);
  } else {
    pixels = Decode(data.data(), data.size());
  }
  if (!pixels) return nullptr;
  if (type == IMAGE_BITMAP) {
    // Bitmaps are scaled only when both dimensions are given, and otherwise keep their decoded
    // size.
    if (cx && cy) pixels = ScaledTo(std::move(pixels), cx, cy);
    return BitmapFrom(*pixels);
  }
  // Icons scale each dimension on its own: cx=48 and cy=0 on a 32x32 image give 48x32.
  const int width = cx ? cx : pixels->width();
  const int height = cy ? cy : pixels->height();
  pixels = ScaledTo(std::move(pixels), width, height);
  return IconFrom(*pixels);
}
