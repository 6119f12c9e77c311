/*
 * Turns a window's icon bitmaps into the _NET_WM_ICON property. NetWmIconData flattens every
 * non-null bitmap into its width, its height and its pixels with straight alpha, one size after
 * another. WriteIcon puts the whole list on the window in one replacing write, or deletes the
 * property when the list is empty.
 */
#include "platform/x11/x11_icon.h"

#include <X11/Xatom.h>

namespace platform::x11 {

namespace {

// Premultiplied 0xAARRGGBB back to straight colour, each channel c × 255 / a rounded to nearest.
std::uint32_t Unpremultiply(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  // Fully transparent pixels become 0, and opaque ones are already straight.
  if (a == 0) return 0;
  if (a == 255) return p;
  auto channel = [&](int shift) {
    const std::uint32_t c = (p >> shift) & 0xFF;
    // Rounds to nearest: a = 128 and c = 64 give (16320 + 64) / 128 = 128.
    const std::uint32_t v = (c * 255 + a / 2) / a;
    // A channel larger than its alpha would exceed 255, so it is clamped.
    return (v > 255 ? 255u : v) << shift;
  };
  return (a << 24) | channel(16) | channel(8) | channel(0);
}

}  // namespace

std::vector<unsigned long> NetWmIconData(const std::vector<const Bitmap*>& sizes) {
  std::vector<unsigned long> items;
  for (const Bitmap* size : sizes) {
    // Null entries are skipped, so they add no items.
    if (!size) continue;
    size->Flush();
    items.push_back(static_cast<unsigned long>(size->width()));
    items.push_back(static_cast<unsigned long>(size->height()));
    for (int y = 0; y < size->height(); ++y) {
      const std::uint32_t* row = size->row(y);
      for (int x = 0; x < size->width(); ++x) items.push_back(Unpremultiply(row[x]));
    }
  }
  return items;
}

void WriteIcon(X11Display& x, Window window, const std::vector<const Bitmap*>& sizes) {
  const ::Atom property = x.InternAtom("_NET_WM_ICON", false);
  const std::vector<unsigned long> items = NetWmIconData(sizes);
  // Reached when no sizes or only null pointers were given.
  if (items.empty()) {
    XDeleteProperty(x.display(), window, property);
    return;
  }
  // Format 32 data travels as an array of C longs, whatever their width.
  XChangeProperty(x.display(), window, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
}

}  // namespace platform::x11
