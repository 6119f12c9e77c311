// The gallery's drag and drop: a picture that can be dragged out of the window (into another
// program, or onto the drop zone), and a drop zone that shows the last picture dropped anywhere
// on the window and lists the files dropped.
#include <string>
#include <vector>

#include "gallery_parts.h"
#include "platform/core/drag_drop.h"
#include "platform/gdi/gdi.h"
#include "toolkit/controls/mpicture.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/mdialog.h"
#include "toolkit/window/paint_manager.h"

namespace {

constexpr UINT kSetImage = 0x0172;  // STM_SETIMAGE
constexpr UINT kDragPictureId = 300;
constexpr UINT kDropZoneId = 301;

// The gallery's picture, offered as itself when dragged.
class DraggablePicture : public Zelvo::MPicture {
 public:
  DraggablePicture(Zelvo::MObject* owner, CRect rect) : MPicture(owner, kDragPictureId, rect, TRUE, TRUE) {
    SetDragDrop(TRUE);
  }
  HBITMAP GetControlDropBitmap() override {
    return GetManager()->GetDropBitmap(this, CRect(0, 0, GetRect().Width(), GetRect().Height()), 0);
  }
};

// Keeps the picture and the file names the window's drops bring, and shows them.
class DropZone : public Zelvo::MControl {
 public:
  DropZone(Zelvo::MObject* owner, CRect rect) : MControl(owner, kDropZoneId, rect, TRUE, TRUE, FALSE) {}
  ~DropZone() override {
    if (image_ != nullptr) ::DeleteObject(image_);
  }

  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kSetImage && wParam == IMAGE_BITMAP && lParam != 0) {
      if (image_ != nullptr) ::DeleteObject(image_);
      image_ = reinterpret_cast<HBITMAP>(lParam);  // ours now
      InvalidateRect(nullptr, FALSE);
      return 1;
    }
    if (msg == WM_DROPFILES) {
      auto drop = reinterpret_cast<HDROP>(wParam);
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
      text_ = std::to_wstring(count) + (count == 1 ? L" file:" : L" files:");
      for (UINT i = 0; i < count && i < 3; ++i) {
        wchar_t name[520];
        DragQueryFileW(drop, i, name, 520);
        std::wstring path(name);
        text_ += L"\n" + path.substr(path.rfind(L'/') + 1);
      }
      if (count > 3) text_ += L"\n...";
      InvalidateRect(nullptr, FALSE);
      return 1;
    }
    return 0;
  }

  void DrawControl(HDC& dc, CRect) override {
    const CRect r = GetRect();
    HBRUSH frame = ::CreateSolidBrush(0x00805C3A);
    RECT box{r.left, r.top, r.left + r.Height(), r.bottom};
    ::FillRect(dc, &box, frame);
    ::DeleteObject(frame);
    if (platform::Bitmap* pixels = platform::GetBitmapPixels(image_)) {
      // The picture fitted into the square, keeping its proportions.
      const int side = r.Height() - 4;
      const int w = pixels->width() >= pixels->height() ? side : side * pixels->width() / pixels->height();
      const int h = pixels->width() >= pixels->height() ? side * pixels->height() / pixels->width() : side;
      HDC memory = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(memory, image_);
      ::StretchBlt(dc, r.left + 2 + (side - w) / 2, r.top + 2 + (side - h) / 2, w > 0 ? w : 1, h > 0 ? h : 1,
                           memory, 0, 0, pixels->width(), pixels->height(), SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
    }
    RECT words{r.left + r.Height() + 6, r.top, r.right, r.bottom};
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, 0x00F5EEE8);
    const std::wstring& shown = text_.empty() ? kHint : text_;
    ::DrawTextW(dc, shown.c_str(), -1, &words, DT_LEFT | DT_NOPREFIX);
  }

 private:
  const std::wstring kHint = L"Drop here;\ndrag the\npicture out";
  HBITMAP image_ = nullptr;
  std::wstring text_;
};

}  // namespace

void AddDragDropDemo(Zelvo::MDialog& dialog, CRect area) {
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  auto* picture = new DraggablePicture(&dialog, CRect(area.left, area.top + 4, area.left + 48, area.top + 40));
  manager.AdoptControl(1, picture);
  picture->SetImage(L"picture.png", 1);
  manager.AdoptControl(1, new DropZone(&dialog, CRect(area.left + 56, area.top, area.right, area.bottom)));
}
