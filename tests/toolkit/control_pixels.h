// Reading drawn controls back: where the pixels differ from the background, and whether a
// colour occurs in a region.
#pragma once

#include <cstdint>

#include "canvas.h"
#include "platform/base/geometry.h"

namespace toolkit_test {

// The bounding box of the pixels in `region` that differ from `background` by more than
// `threshold` in some channel; empty when there are none.
inline CRect InkBounds(const Canvas& canvas, CRect region, std::uint32_t background, int threshold = 64) {
  CRect box;
  bool any = false;
  for (int y = region.top; y < region.bottom; ++y) {
    for (int x = region.left; x < region.right; ++x) {
      if (ChannelDistance(canvas.At(x, y), background) <= threshold) continue;
      if (!any) {
        box = CRect(x, y, x + 1, y + 1);
        any = true;
      } else {
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
      }
    }
  }
  return box;
}

// How many pixels of `region` are within `tolerance` of `colour` in every channel.
inline int CountNear(const Canvas& canvas, CRect region, std::uint32_t colour, int tolerance = 8) {
  int count = 0;
  for (int y = region.top; y < region.bottom; ++y) {
    for (int x = region.left; x < region.right; ++x) {
      if (ChannelDistance(canvas.At(x, y), colour) <= tolerance) ++count;
    }
  }
  return count;
}

}  // namespace toolkit_test
