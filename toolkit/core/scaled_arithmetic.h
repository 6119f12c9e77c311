// Proportions of controls (a thumb's place on its track, a position from a point): a × b / c
// with the product in 64 bits, so large ranges never overflow.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Zelvo {

// a × b / c truncated toward zero and kept within int; 0 when c is 0 (an empty range).
inline int MulDiv64(int a, int b, int c) {
  if (c == 0) return 0;
  const std::int64_t value = static_cast<std::int64_t>(a) * b / c;
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace Zelvo
