/*
 * Builds and opens the gallery's second window: a layered, framed, draggable dialog with a bold
 * heading and three demo parts, each given a fixed area to fill. OpenWidgetsPage places it 12
 * pixels right of the main window, first sliding the main window left when the pair would pass the
 * work area's right edge.
 */
#include "widgets_page.h"

#include <algorithm>

#include "gallery_parts.h"
#include "widgets2_layout.h"
#include "platform/core/window_api.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/manager.h"

namespace gallery {

namespace {

class WidgetsPage : public Zelvo::MDialog {
 public:
  void InitUI(CRect) override {
    SetLayeredWindow(TRUE);
    SetBackMode(Zelvo::BACKMODE_FRAME, 20);
    LoadBKImage(L"background.png");
    auto* heading = static_cast<Zelvo::MText*>(CreateArea(L"MText", 1, CRect(24, 10, 300, 34), kWidgetsTitle, TRUE, 0));
    heading->SetTextColor(Gdiplus::Color(0xFFE8EEF5));
    heading->SetFont(Zelvo::Manager::GetFontName(), 17, Gdiplus::FontStyleBold);
    EnableWndDrag(TRUE);
    // Each part's area; the parts place their controls inside.
    AddRangeWidgetsDemo(*this, CRect(24, 44, 284, 400));
    AddWidgets2Demo(*this, CRect(kWidgets2Left, kWidgets2Top, kWidgets2Right, kWidgets2Bottom));
    AddEditDemo(*this, CRect(300, 228, 700, 400));
  }
};

}  // namespace

std::unique_ptr<Zelvo::MDialog> OpenWidgetsPage(Zelvo::MDialog& main) {
  constexpr int kGap = 12;
  RECT mainRect{}, work{};
  main.GetWindowRect(&mainRect);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int mainWidth = mainRect.right - mainRect.left;
  if (mainRect.right + kGap + kWidgetsWidth > work.right) {
    // Centres the pair in the work area but never left of its edge; e.g. work area 0..1920 and a
    // main window 800 wide give (1920 - 800 - 12 - 720) / 2 = 194, so the new window spans
    // 1006..1726.
    const int left = std::max<int>(work.left, (work.left + work.right - mainWidth - kGap - kWidgetsWidth) / 2);
    main.SetWindowPos(nullptr, left, mainRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Re-read because the new window is placed from the main window's moved right edge.
    main.GetWindowRect(&mainRect);
  }
  const CPoint topLeft(mainRect.right + kGap, mainRect.top);
  auto page = std::make_unique<WidgetsPage>();
  // A failed Create yields no window, and the unique_ptr frees the page on return.
  if (page->Create(nullptr, kWidgetsTitle, WS_POPUP, WS_EX_APPWINDOW,
                   CRect(topLeft.x, topLeft.y, topLeft.x + kWidgetsWidth, topLeft.y + kWidgetsHeight)) == nullptr) {
    return nullptr;
  }
  page->ShowWindow(SW_SHOW);
  return page;
}

}  // namespace gallery
