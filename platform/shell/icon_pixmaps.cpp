/*
 * Builds IconPixmap records, which hold straight-alpha A, R, G, B bytes, from two kinds of source.
 * LoadIconFilePixmaps parses the ICO directory itself and gives each entry to gdk-pixbuf through
 * Decode: PNG entries as they are, the others inside a rebuilt one-entry ICO. FromPixbuf then
 * reorders the decoded pixels. When several entries decode to the same size, the one with the
 * highest bit depth is kept. IconHandlePixmaps instead reads the icon handle's premultiplied
 * bitmap and undoes the premultiplication.
 */
#include "platform/shell/icon_pixmaps.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi.h"

namespace platform {

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  // A little-endian 32-bit value; the top byte is widened first so shifting it by 24 stays within
  // an unsigned type.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

IconPixmap FromPixbuf(GdkPixbuf* pixbuf) {
  IconPixmap out;
  out.width = gdk_pixbuf_get_width(pixbuf);
  out.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  out.argb.resize(static_cast<size_t>(out.width) * out.height * 4);
  std::uint8_t* o = out.argb.data();
  for (int y = 0; y < out.height; ++y) {
    const guchar* p = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < out.width; ++x, p += channels, o += 4) {
      // gdk-pixbuf stores R, G, B and then A when there is alpha; three-channel pictures are made
      // opaque.
      o[0] = alpha ? p[3] : 0xFF;
      o[1] = p[0];
      o[2] = p[1];
      o[3] = p[2];
    }
  }
  return out;
}

// Decodes one picture; `type` names the gdk-pixbuf loader, or null to let it guess.
bool Decode(const std::uint8_t* data, size_t size, const char* type, IconPixmap* out) {
  GdkPixbufLoader* loader = type ? gdk_pixbuf_loader_new_with_type(type, nullptr) : gdk_pixbuf_loader_new();
  if (!loader) return false;
  bool ok = gdk_pixbuf_loader_write(loader, data, size, nullptr) != FALSE;
  // The loader is closed even after a failed write, and both results must succeed; the pixbuf is
  // only complete after closing.
  ok = (gdk_pixbuf_loader_close(loader, nullptr) != FALSE) && ok;
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The pixbuf belongs to the loader, so its pixels are converted before the loader is released.
  if (pixbuf) *out = FromPixbuf(pixbuf);
  g_object_unref(loader);
  return pixbuf != nullptr;
}

}  // namespace

std::vector<IconPixmap> LoadIconFilePixmaps(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An ICO header is 6 bytes: reserved 0, type 1, then the entry count in little-endian.
  if (file.size() < 6 || file[0] != 0 || file[1] != 0 || file[2] != 1 || file[3] != 0) return {};
  const size_t count = file[4] | (file[5] << 8);
  // gdk-pixbuf's ICO loader returns one picture of a file; each entry is therefore decoded on
  // its own: a PNG entry as PNG, a bitmap entry wrapped as a one-entry ICO.
  std::map<std::pair<int, int>, std::pair<int, IconPixmap>> bySize;  // size -> (bit depth, picture)
  for (size_t i = 0; i < count; ++i) {
    // Directory entries are 16 bytes each after the header: entry 2 starts at 6 + 2 * 16 = 38.
    const size_t at = 6 + i * 16;
    if (at + 16 > file.size()) break;
    const std::uint8_t* entry = &file[at];
    const int bits = entry[6] | (entry[7] << 8);
    const std::uint32_t size = Le32(entry + 8);
    const std::uint32_t offset = Le32(entry + 12);
    // Written as a subtraction so offset + size cannot overflow; entries under 8 bytes are skipped
    // because the signature comparison reads 8.
    if (offset > file.size() || size > file.size() - offset || size < 8) continue;
    const std::uint8_t* data = &file[offset];
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    IconPixmap picture;
    bool ok;
    if (std::memcmp(data, kPng, 8) == 0) {
      ok = Decode(data, size, "png", &picture);
    } else {
      // One-entry ICO: a 6-byte header (type 1, count 1), then the first 12 bytes of the original
      // entry (dimensions, colours, planes, bits, size), then a data offset of 22 in the entry's
      // last 4 bytes. A 1000-byte bitmap becomes a 1022-byte file.
      std::vector<std::uint8_t> one(22 + size);
      one[2] = 1;
      one[4] = 1;
      std::memcpy(&one[6], entry, 12);
      one[18] = 22;
      std::memcpy(&one[22], data, size);
      ok = Decode(one.data(), one.size(), "ico", &picture);
    }
    if (!ok || picture.width <= 0 || picture.height <= 0) continue;
    auto key = std::make_pair(picture.width, picture.height);
    auto found = bySize.find(key);
    // On equal depth the picture decoded first stays.
    if (found == bySize.end() || found->second.first < bits) bySize[key] = {bits, std::move(picture)};
  }
  std::vector<IconPixmap> out;
  // The map is ordered by (width, height), so the result runs from the smallest size up.
  for (auto& [key, value] : bySize) out.push_back(std::move(value.second));
  return out;
}

std::vector<IconPixmap> IconHandlePixmaps(HICON icon) {
  const Bitmap* bitmap = GetIconBitmap(icon);
  if (!bitmap) return {};
  IconPixmap out;
  out.width = bitmap->width();
  out.height = bitmap->height();
  out.argb.resize(static_cast<size_t>(out.width) * out.height * 4);
  bitmap->Flush();
  std::uint8_t* o = out.argb.data();
  for (int y = 0; y < out.height; ++y) {
    const std::uint32_t* row = bitmap->row(y);
    for (int x = 0; x < out.width; ++x, o += 4) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      // Undoes premultiplication with rounding: a = 128 and c = 64 give (16320 + 64) / 128 = 128.
      // Zero alpha gives 0, and a colour above its alpha is clamped to 255.
      auto straight = [a](unsigned c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      o[0] = static_cast<std::uint8_t>(a);
      o[1] = static_cast<std::uint8_t>(straight((p >> 16) & 0xFF));
      o[2] = static_cast<std::uint8_t>(straight((p >> 8) & 0xFF));
      o[3] = static_cast<std::uint8_t>(straight(p & 0xFF));
    }
  }
  return {std::move(out)};
}

}  // namespace platform
