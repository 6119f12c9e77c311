// The window icon for the desktop: _NET_WM_ICON.
#pragma once

#include "platform/x11/x11_display.h"

#include <cstdint>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace platform::x11 {

// _NET_WM_ICON's CARDINAL items for `sizes`: per size its width, its height, then its pixels
// row by row as non-premultiplied 0xAARRGGBB.
std::vector<unsigned long> NetWmIconData(const std::vector<const Bitmap*>& sizes);
// Sets _NET_WM_ICON on `window` (every size in one property); no sizes deletes it.
void WriteIcon(X11Display& x, Window window, const std::vector<const Bitmap*>& sizes);

}  // namespace platform::x11
