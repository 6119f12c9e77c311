/*
 * Implements DndDialog as an inner toolkit dialog holding one draggable picture control. The
 * control paints a solid kColour rectangle, sets the shared pressed flag on a left press, and
 * hands the toolkit a drop bitmap of its own area. The dialog's window procedure copies the pixels
 * of bitmaps sent with kSetImage, the file lists of WM_DROPFILES and each WM_LBUTTONUP point into
 * fields that the accessors copy out. WritePng and DecodePicture convert between one-colour PNG
 * files and Picture values.
 */
#include "x11_dnd_dialog.h"

#include "platform/core/drag_drop.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/mdialog.h"
#include "toolkit/window/paint_manager.h"

namespace x11test {

namespace {

constexpr UINT kSetImage = 0x0172;

class DraggablePicture : public Zelvo::MControl {
 public:
  DraggablePicture(Zelvo::MObject* owner, std::atomic<bool>* pressed)
      : MControl(owner, 1, CRect(DndDialog::kLeft, DndDialog::kTop, DndDialog::kRight, DndDialog::kBottom), TRUE, TRUE,
                 TRUE),
        pressed_(pressed) {
    SetDragDrop(TRUE);
  }
  void DrawControl(HDC& dc, CRect) override {
    const std::uint32_t c = DndDialog::kColour;
    // COLORREF keeps red in the low byte while kColour is ARGB, so red and blue swap and alpha is
    // dropped. For example, 0xFF3366CC becomes 0xCC6633.
    HBRUSH brush = ::CreateSolidBrush(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    RECT r = rect_;
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
  }
  BOOL OnControlLButtonDown(UINT, CPoint) override {
    pressed_->store(true);
    return TRUE;
  }
  HBITMAP GetControlDropBitmap() override {
    return GetManager()->GetDropBitmap(this, CRect(0, 0, GetRect().Width(), GetRect().Height()), 0);
  }

 private:
  std::atomic<bool>* pressed_;
};

}  // namespace

class DndDialog::Dialog : public Zelvo::MDialog {
 public:
  ~Dialog() override {
    if (IsLive()) ::DestroyWindow(m_hWnd);
  }
  void InitUI(CRect) override { paintManager_.AdoptControl(1, new DraggablePicture(this, &pressed)); }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_LBUTTONUP) {
      releaseX = GET_X_LPARAM(lParam);
      releaseY = GET_Y_LPARAM(lParam);
    }
    if (msg == kSetImage) {
      auto bitmap = reinterpret_cast<HBITMAP>(lParam);
      // A bitmap without pixel storage is skipped but still answered with 0.
      if (platform::Bitmap* pixels = platform::GetBitmapPixels(bitmap)) {
        pixels->Flush();
        DndDialog::Picture picture;
        picture.width = pixels->width();
        picture.height = pixels->height();
        for (int y = 0; y < picture.height; ++y) {
          for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(pixels->PixelAt(x, y));
        }
        pictures.push_back(std::move(picture));
      }
      return 0;  // no control keeps it: the paint manager frees it
    }
    if (msg == WM_DROPFILES) {
      auto drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::wstring> list;
      // An index of 0xFFFFFFFF makes DragQueryFileW return the number of files.
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // With a null buffer the call returns the length without the terminator, so one extra slot
        // is allocated and then trimmed. For example, a 5-character name gets a 6-wide buffer and
        // is resized back to 5.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size()));
        name.resize(name.size() - 1);
        list.push_back(name);
      }
      // Adds one entry per drop, even when the list is empty.
      files.push_back(list);
      return 0;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }

  // It is atomic because the test's hand thread polls it while the window thread sets it.
  std::atomic<bool> pressed{false};
  std::vector<std::vector<std::wstring>> files;
  std::vector<DndDialog::Picture> pictures;
  int releaseX = -1, releaseY = -1;
};

DndDialog::DndDialog() = default;
DndDialog::~DndDialog() = default;

bool DndDialog::Create(const std::wstring& title, int x, int y, int width, int height) {
  dialog_ = std::make_unique<Dialog>();
  return dialog_->Create(nullptr, title.c_str(), WS_POPUP | WS_VISIBLE, 0, CRect(x, y, x + width, y + height)) !=
         nullptr;
}

// Every accessor dereferences dialog_, so Create must have been called first. Files and Pictures
// return copies.
const std::atomic<bool>& DndDialog::PicturePressed() const { return dialog_->pressed; }
std::vector<std::vector<std::wstring>> DndDialog::Files() const { return dialog_->files; }
std::vector<DndDialog::Picture> DndDialog::Pictures() const { return dialog_->pictures; }
void DndDialog::LastRelease(int* x, int* y) const {
  *x = dialog_->releaseX;
  *y = dialog_->releaseY;
}

}  // namespace x11test

#include <cairo.h>

#include "platform/gdi/image_decode.h"

namespace x11test {

bool WritePng(const std::string& path, int width, int height, std::uint32_t colour) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  // The stride is in bytes and may include padding, so it is divided by 4 to index 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) data[y * stride + x] = colour;
  }
  // Cairo must be told about pixels written directly before it writes the surface out.
  cairo_surface_mark_dirty(surface);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool DecodePicture(const std::vector<std::uint8_t>& bytes, DndDialog::Picture* picture) {
  std::vector<platform::DecodedFrame> frames;
  bool animated = false;
  // Only the first frame is copied, and the animated flag is not looked at.
  if (!platform::DecodeImage(bytes.data(), bytes.size(), &frames, &animated) || frames.empty()) return false;
  const platform::Bitmap& pixels = *frames[0].pixels;
  picture->width = pixels.width();
  picture->height = pixels.height();
  picture->pixels.clear();
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) picture->pixels.push_back(pixels.PixelAt(x, y));
  }
  return true;
}

}  // namespace x11test
