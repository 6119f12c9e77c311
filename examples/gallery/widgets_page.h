// The gallery's second window, "Zelvo widgets": the toolkit's further widgets,
// opened next to the main gallery window.
#pragma once

#include "toolkit/window/mdialog.h"

namespace gallery {

constexpr const wchar_t kWidgetsTitle[] = L"Zelvo widgets";
constexpr int kWidgetsWidth = 560;
constexpr int kWidgetsHeight = 420;

class WidgetsPage : public Zelvo::MDialog {
 public:
  void InitUI(CRect client) override;
  // Creates and shows the window with its top-left corner at (x, y).
  bool Open(int x, int y);
};

}  // namespace gallery
