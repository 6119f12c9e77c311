// Icon pictures as a status notifier item sends them: one entry per size, 32-bit ARGB with the
// bytes in network order (A, R, G, B), straight (not premultiplied) alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace platform {

struct IconPixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;  // width * height * 4 bytes
};

// Every picture of an .ico file (each size once: the deepest colour wins), smallest first;
// empty when the file cannot be read or holds no picture gdk-pixbuf decodes.
std::vector<IconPixmap> LoadIconFilePixmaps(const std::string& path);
// The picture of an icon handle (premultiplied BGRA in memory); empty for a bad handle.
std::vector<IconPixmap> IconHandlePixmaps(HICON icon);

}  // namespace platform
