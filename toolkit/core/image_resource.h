// ImgResInfo: one skin image of a window's image cache, shared by every control of the window
// that names it. The cache (PaintManager) owns the image.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

namespace Gdiplus {
class Image;
}  // namespace Gdiplus

namespace Zelvo {

struct ImgResInfo {
  Gdiplus::Image* image = nullptr;
  int frameWidth = 0;  // image width / count of the first load
  int height = 0;
  int count = 1;  // state slices side by side
  CString name;  // file name for skin-folder images; empty for resources
  UINT resourceId = 0;  // resource id for resource images; 0 for files
};

}  // namespace Zelvo
