// Where the widgets window puts the menus, pop-up and loading part and its buttons: shared with
// the test that clicks them.
#pragma once

namespace gallery {

// The part's area in the "Zelvo widgets" window (left, top, right, bottom).
constexpr int kWidgets2Left = 300, kWidgets2Top = 44, kWidgets2Right = 700, kWidgets2Bottom = 200;
// Its buttons: 110 x 32 from the area's top-left corner, 124 pixels apart.
constexpr int kWidgets2ButtonWidth = 110, kWidgets2ButtonHeight = 32, kWidgets2ButtonStep = 124;
enum Widgets2Button { kMenuButtonIndex = 0, kPopupButtonIndex = 1, kLoadingButtonIndex = 2 };

// The centre of a button in window coordinates.
constexpr int Widgets2ButtonX(int index) {
  return kWidgets2Left + index * kWidgets2ButtonStep + kWidgets2ButtonWidth / 2;
}
constexpr int Widgets2ButtonY() { return kWidgets2Top + kWidgets2ButtonHeight / 2; }

}  // namespace gallery
