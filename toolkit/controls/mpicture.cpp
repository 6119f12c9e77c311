/*
 * Draws one owned GDI+ image, loaded from a skin-folder file or a module resource, in the layout
 * chosen by SetShowMode or SetShowModeMID. Each SetImage first frees the old image through
 * AdoptOwnImage, which also splits the picture's width into imageCount_ equal slices. Every layout
 * but the custom one draws the first slice. Setters ask the owner to repaint, and DrawControl
 * paints through the control's cache: underlay first, then DrawImage at the cache's size.
 */
#include "toolkit/controls/mpicture.h"

#include <algorithm>

#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"

namespace Zelvo {

MPicture::MPicture(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : MControlFont(parent, id, rect, nullptr, visible, enabled, TRUE) {
  // The whole picture is one slice until a SetImage count says otherwise.
  imageCount_ = 1;
}

// The control owns image_, so it deletes it here.
MPicture::~MPicture() { delete image_; }

void MPicture::RequestRepaint() {
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

// The previous image is deleted before the new one is taken.
void MPicture::AdoptOwnImage(Gdiplus::Image* image, int count) {
  delete image_;
  image_ = image;
  if (image_ == nullptr) return;
  // A count below 1 would divide by zero; it is taken as one slice.
  count = std::max(count, 1);
  // Integer division drops leftover pixels, so 301 wide with a count of 3 gives slices of 100.
  frameWidth_ = static_cast<int>(image_->GetWidth()) / count;
  imageHeight_ = static_cast<int>(image_->GetHeight());
  imageCount_ = count;
}

BOOL MPicture::SetImage(const wchar_t* fileName, int count) {
  // The old image is freed before loading, so a failed load leaves the control with no image.
  AdoptOwnImage(nullptr, count);
  Gdiplus::Image* image = nullptr;
  if (fileName != nullptr) {
    CString path = GetSkinFolder();
    path += fileName;
    image = MRender::LoadImageFromFile(path);
  }
  AdoptOwnImage(image, count);
  RequestRepaint();
  return image != nullptr ? TRUE : FALSE;
}

BOOL MPicture::SetImage(UINT resourceId, CString resourceType, int count) {
  AdoptOwnImage(nullptr, count);
  Gdiplus::Image* image = MRender::LoadImageFromIDResource(resourceId, resourceType, Manager::GetInstance());
  AdoptOwnImage(image, count);
  // A failed resource load returns FALSE without asking for a repaint.
  if (image == nullptr) return FALSE;
  RequestRepaint();
  return TRUE;
}

BOOL MPicture::SetShowMode(enumShowMode mode, int border) {
  // Returns FALSE when nothing changes. The border only matters to the comparison in frame mode,
  // but it is stored for any mode.
  if (mode == showMode_ && (mode != SHOWMODE_FRAME || border == frameBorder_)) return FALSE;
  frameBorder_ = border;
  showMode_ = mode;
  RequestRepaint();
  return TRUE;
}

BOOL MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
  borderLeft_ = left;
  borderTop_ = top;
  borderRight_ = right;
  borderBottom_ = bottom;
  showMode_ = SHOWMODE_FRAME_MID;
  RequestRepaint();
  return TRUE;
}

void MPicture::DrawImage(Gdiplus::Graphics& graphics, int width, int height) {
  if (image_ == nullptr || frameWidth_ <= 0 || imageHeight_ <= 0) return;
  const int sliceWidth = frameWidth_;
  const int sliceHeight = imageHeight_;
  switch (showMode_) {
    case SHOWMODE_NORMAL: {
      // hAlign_ 0 puts the slice at the left and 2 at the right; any other value centres it, e.g.
      // width 100, slice 40 gives x 30. vAlign_ 0 and 8 do the same for top and bottom.
      const int x = hAlign_ == 0 ? 0 : hAlign_ == 2 ? width - sliceWidth : (width - sliceWidth) / 2;
      const int y = vAlign_ == 0 ? 0 : vAlign_ == 8 ? height - sliceHeight : (height - sliceHeight) / 2;
      graphics.DrawImage(image_, x, y, 0, 0, sliceWidth, sliceHeight, Gdiplus::UnitPixel);
      break;
    }
    case SHOWMODE_TILE:
      // The last column and row are cut to fit: width 100 with slices of 40 draws at 0, 40 and 80,
      // the last one 20 wide.
      for (int y = 0; y < height; y += sliceHeight) {
        for (int x = 0; x < width; x += sliceWidth) {
          graphics.DrawImage(image_, x, y, 0, 0, std::min(sliceWidth, width - x), std::min(sliceHeight, height - y),
                             Gdiplus::UnitPixel);
        }
      }
      break;
    case SHOWMODE_STRETCH:
      graphics.DrawImage(image_, Gdiplus::Rect(0, 0, width, height), 0, 0, sliceWidth, sliceHeight,
                         Gdiplus::UnitPixel);
      break;
    case SHOWMODE_FRAME:
      MRender::DrawImageFrame(graphics, image_, CRect(0, 0, width, height), 0, 0, sliceWidth, sliceHeight,
                              frameBorder_);
      break;
    case SHOWMODE_FRAME_MID:
      MRender::DrawImageFrameMID(graphics, image_, CRect(0, 0, width, height), 0, 0, sliceWidth, sliceHeight,
                                 borderLeft_, borderTop_, borderRight_, borderBottom_);
      break;
    case SHOWMODE_CUSTOM:
      // The customRect_ part of the picture is stretched over the whole control.
      graphics.DrawImage(image_, Gdiplus::Rect(0, 0, width, height), customRect_.left, customRect_.top,
                         customRect_.Width(), customRect_.Height(), Gdiplus::UnitPixel);
      break;
    default:
      break;
  }
}

void MPicture::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, 1, 0, [&](HDC cache, int width, int height) {
    CopyUnderlay(dc, 0);
    Gdiplus::Graphics graphics(cache);
    DrawImage(graphics, width, height);
  });
}

}  // namespace Zelvo
