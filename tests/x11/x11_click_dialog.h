// A Zelvo dialog with one skinned MButton, for the tests that click it on a
// real server. Kept apart from the Xlib side: the toolkit's drawing headers and
// Xlib's macros cannot meet in one file.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace x11test {

class ClickDialog {
 public:
  static constexpr unsigned kButtonId = 7;
  // The button's client rectangle.
  static constexpr int kLeft = 20, kTop = 20, kRight = 100, kBottom = 50;

  ClickDialog();
  ~ClickDialog();
  ClickDialog(const ClickDialog &) = delete;
  ClickDialog &operator=(const ClickDialog &) = delete;

  // Creates and shows the window (layered or plain); false when it could not be
  // made.
  bool Create(bool layered, const std::wstring &title, int x, int y, int width, int height);
  // Whether the button's skin (x11_button.png next to the test program) was
  // found.
  bool SkinLoaded() const;
  // Keeps the window busy: a window timer of `periodMs` whose every tick works for `workMs` and
  // asks for a repaint of the whole window. `periodMs` 0 stops it.
  void KeepBusy(unsigned periodMs, unsigned workMs);
  // (control id, code) of every OnMessage call, in order.
  const std::vector<std::pair<unsigned, unsigned>> &Notices() const;

 private:
  class Dialog;
  std::unique_ptr<Dialog> dialog_;
};

// The toolkit's process start and end (GDI+ start-up).
void StartToolkit();
void EndToolkit();

}  // namespace x11test
