// A Zelvo dialog for the drag-and-drop tests on a real server: a picture control that can be
// dragged out, and the rest of the window keeping what drops bring (pictures, file lists).
// Kept apart from the Xlib side: the toolkit's drawing headers and Xlib's macros cannot meet.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace x11test {

class DndDialog {
 public:
  // The draggable picture's client rectangle and its colour (opaque, premultiplied ARGB).
  static constexpr int kLeft = 20, kTop = 20, kRight = 80, kBottom = 60;
  static constexpr std::uint32_t kColour = 0xFF3366CCu;

  DndDialog();
  ~DndDialog();
  DndDialog(const DndDialog&) = delete;
  DndDialog& operator=(const DndDialog&) = delete;

  bool Create(const std::wstring& title, int x, int y, int width, int height);
  // Set (from the window's thread) when the picture is pressed.
  const std::atomic<bool>& PicturePressed() const;
  // The file lists dropped, in order.
  std::vector<std::vector<std::wstring>> Files() const;
  // The pictures dropped: their sizes and pixels (premultiplied ARGB, rows top-down).
  struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
  };
  std::vector<Picture> Pictures() const;
  // The client point of the last drop's button release (-1, -1 before any).
  void LastRelease(int* x, int* y) const;

 private:
  class Dialog;
  std::unique_ptr<Dialog> dialog_;
};

}  // namespace x11test

namespace x11test {

// A PNG file of width x height in one colour (premultiplied ARGB), for drops from the peer.
bool WritePng(const std::string& path, int width, int height, std::uint32_t colour);
// Decodes PNG bytes into a picture; false when they do not decode.
bool DecodePicture(const std::vector<std::uint8_t>& bytes, DndDialog::Picture* picture);

}  // namespace x11test
