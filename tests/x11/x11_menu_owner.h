// A Zelvo dialog that opens an owner-drawn menu and records the choices posted to it, for the
// test that clicks the menu on a real server. Kept apart from the Xlib side: the toolkit's
// drawing headers and Xlib's macros cannot meet in one file.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace x11test {

class MenuOwner {
 public:
  // The menu's rows (ids 41, 42, 43): 35 pixels high from 6 pixels below its top, 300 wide.
  static constexpr unsigned kFirstRow = 41;
  static constexpr int kRowHeight = 35, kTopMargin = 6, kMenuWidth = 300;

  MenuOwner();
  ~MenuOwner();
  MenuOwner(const MenuOwner &) = delete;
  MenuOwner &operator=(const MenuOwner &) = delete;

  bool Create(const std::wstring &title, int x, int y, int width, int height);
  // Opens and shows the menu with its top-left corner at the screen point; false when it could
  // not be made.
  bool OpenMenu(int x, int y);
  // Whether the menu's window still exists.
  bool MenuOpen() const;
  // The row ids the owner was told of, in order.
  const std::vector<long> &Chosen() const;

 private:
  class Dialog;
  std::unique_ptr<Dialog> dialog_;
};

}  // namespace x11test
