// The paint manager's drag and drop: the window's drop target and what a drop
// does, and dragging a control's picture out of the window.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/base/cstring.h"
#include "platform/core/drag_drop.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/load_image.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/data_object.h"
#include "toolkit/window/drop_source.h"
#include "toolkit/window/drop_target.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {

constexpr DWORD kWindowColour = 0x00FFFFFF;  // the window colour keyed out of drag images
// A dropped file larger than this is not read as a picture.
constexpr long long kMaxDroppedFileBytes = 64ll * 1024 * 1024;

// The target of a paint manager's window: the drop is the manager's to handle.
// It outlives the manager when a drag holds a reference; the manager cuts the
// link when it goes.
class WindowDropTarget : public CIDropTarget {
 public:
  WindowDropTarget(HWND window, PaintManager* manager) : CIDropTarget(window), manager_(manager) {}
  void Detach() { manager_ = nullptr; }
  bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD* effect) override {
    return manager_ != nullptr ? manager_->OnDrop(format, medium, effect) : true;
  }

 private:
  PaintManager* manager_;
};

}  // namespace

BOOL PaintManager::InitDragDrop() {
  if (dropTarget_ != nullptr) return TRUE;
  if (!IsLiveWindow()) return FALSE;
  auto* target = new WindowDropTarget(window_, this);
  target->AddRef();
  if (RegisterDragDrop(window_, target) != S_OK) {
    target->Release();
    return FALSE;
  }
  dropTarget_ = target;
  // Picture formats first, then file lists; the first one the data offers is
  // taken.
  const struct {
    CLIPFORMAT format;
    DWORD medium;
  } kFormats[] = {
      {CF_BITMAP, TYMED_GDI}, {CF_DIB, TYMED_HGLOBAL}, {CF_HDROP, TYMED_HGLOBAL}, {CF_ENHMETAFILE, TYMED_ENHMF}};
  for (const auto& entry : kFormats) {
    FORMATETC format;
    format.cfFormat = entry.format;
    format.tymed = entry.medium;
    dropTarget_->AddSuportedFormat(format);
  }
  return TRUE;
}

void PaintManager::EndDragDrop() {
  if (dropTarget_ == nullptr) return;
  static_cast<WindowDropTarget*>(dropTarget_)->Detach();
  RevokeDragDrop(window_);
  dropTarget_->Release();
  dropTarget_ = nullptr;
}

bool PaintManager::OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD*) {
  // The release of the press that began the drag never reached the window: a pressed control
  // sees it now, at the drop's place in the window.
  if (IsLiveWindow()) {
    POINT cursor{};
    if (dropTarget_ != nullptr) {
      cursor = dropTarget_->GetLastPoint();
    } else {
      GetCursorPos(&cursor);
    }
    ScreenToClient(window_, &cursor);
    SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(cursor.x, cursor.y));
  }
  if (format == nullptr) return true;
  // A picture that no control of the window keeps is freed: a window that takes no pictures
  // must not collect every one dropped on it.
  auto giveImage = [this](HBITMAP bitmap) {
    imageTaken_ = FALSE;
    const LRESULT previous = SendMessageW(kSetImageMessage, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    if (previous != 0) ::DeleteObject(reinterpret_cast<HGDIOBJ>(previous));
    if (!imageTaken_) ::DeleteObject(bitmap);
    imageTaken_ = FALSE;
  };
  switch (format->cfFormat) {
    case CF_DIB: {
      if (medium.tymed != TYMED_HGLOBAL) return true;
      const void* dib = GlobalLock(medium.hGlobal);
      HBITMAP bitmap = platform::CreateBitmapFromPackedDib(dib, GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      if (bitmap != nullptr) giveImage(bitmap);
      return true;
    }
    case CF_BITMAP:
      if (medium.tymed != TYMED_GDI || medium.hBitmap == nullptr) return true;
      if (IsLiveWindow()) giveImage(medium.hBitmap);
      return false;  // the bitmap now belongs to the window
    case CF_HDROP: {
      if (medium.tymed != TYMED_HGLOBAL) return true;
      // The whole list first (receivers read it during the message), then the
      // first file's picture.
      SendMessageW(WM_DROPFILES, reinterpret_cast<WPARAM>(medium.hGlobal), 0);
      if (DragQueryFileW(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0) == 0) return true;
      wchar_t path[520] = {};
      if (DragQueryFileW(medium.hGlobal, 0, path, 520) == 0) return true;
      struct stat info {};
      const std::string utf8 = platform::ToUtf8(path);
      if (stat(utf8.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxDroppedFileBytes) return true;
      auto bitmap =
          static_cast<HBITMAP>(LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
      if (bitmap != nullptr) giveImage(bitmap);
      return true;
    }
    default:
      return true;
  }
}

HBITMAP PaintManager::GetDropBitmap(MControl* control, const CRect& rect, DWORD colour) {
  if (control == nullptr) return nullptr;
  const CRect place = control->GetRect();
  CRect part = rect;
  part.OffsetRect(place.left, place.top);
  HBITMAP bitmap = GenerateBitmap(control, part, colour);
  if (platform::Bitmap* pixels = platform::GetBitmapPixels(bitmap)) {
    // GDI writes leave alpha 0 under their colour, as a window's paint repairs:
    // such pixels are opaque in the picture others get.
    pixels->Flush();
    for (int y = 0; y < pixels->height(); ++y) {
      std::uint32_t* row = pixels->row(y);
      for (int x = 0; x < pixels->width(); ++x) {
        if ((row[x] >> 24) == 0 && row[x] != 0) row[x] |= 0xFF000000u;
      }
    }
    pixels->MarkDirty();
  }
  return bitmap;
}

bool PaintManager::DragControlOut(CPoint point) {
  const int dx = point.x - dragLastX_, dy = point.y - dragLastY_;
  dragLastX_ = point.x;
  dragLastY_ = point.y;
  if (std::abs(dx) >= 3 && std::abs(dy) >= 3) return false;
  if (dropBitmap_ == nullptr) return false;
  MControl* pressedControl = hoverControl_;

  auto* source = new CIDropSource;
  auto* data = new CIDataObject(source);
  FORMATETC bitmapFormat;
  bitmapFormat.cfFormat = CF_BITMAP;
  bitmapFormat.tymed = TYMED_GDI;
  STGMEDIUM bitmapMedium;
  bitmapMedium.tymed = TYMED_GDI;
  bitmapMedium.hBitmap = static_cast<HBITMAP>(OleDuplicateData(dropBitmap_, CF_BITMAP, 0));
  if (bitmapMedium.hBitmap != nullptr) data->SetData(&bitmapFormat, &bitmapMedium, TRUE);
  // Other programs take pictures as device-independent bits (there are no
  // metafiles here).
  FORMATETC dibFormat;
  dibFormat.cfFormat = CF_DIB;
  dibFormat.tymed = TYMED_HGLOBAL;
  STGMEDIUM dibMedium;
  dibMedium.tymed = TYMED_HGLOBAL;
  dibMedium.hGlobal = platform::CreatePackedDib(dropBitmap_);
  if (dibMedium.hGlobal != nullptr) data->SetData(&dibFormat, &dibMedium, TRUE);

  BITMAP info{};
  ::GetObjectW(dropBitmap_, sizeof info, &info);
  POINT grab{info.bmWidth / 2, info.bmHeight / 2};
  RECT imageRect{0, 0, info.bmWidth, info.bmHeight};
  CDragSourceHelper helper;
  helper.InitializeFromBitmap(dropBitmap_, grab, imageRect, data, kWindowColour);

  DWORD effect = DROPEFFECT_NONE;
  DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  source->Release();
  data->Release();
  dragArmed_ = FALSE;
  pressed_ = FALSE;
  if (captured_) {
    captured_ = FALSE;
    ReleaseCapture();
  }
  // A drop outside the window never showed the control its release.
  if (pressedControl != nullptr && pressedControl == hoverControl_) pressedControl->OnLButtonUp(0, CPoint(-1, -1));
  return true;
}

}  // namespace Zelvo
