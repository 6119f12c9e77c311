// The "Zelvo widgets" window: a layered dialog on the gallery's background whose parts add
// their widgets, each in an area of its own.
#include "widgets_page.h"

#include "gallery_parts.h"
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
    EnableWndDrag(TRUE);
    auto *heading = static_cast<Zelvo::MText *>(CreateArea(L"MText", 1, CRect(24, 10, 300, 34), kWidgetsTitle, TRUE, 0));
    heading->SetTextColor(Gdiplus::Color(0xFFE8EEF5));
    heading->SetFont(Zelvo::Manager::GetFontName(), 17, Gdiplus::FontStyleBold);

    AddRangeWidgetsDemo(*this, CRect(24, 44, 284, 400));
    AddEditDemo(*this, CRect(308, 228, 816, 400));
  }
};

}  // namespace

std::unique_ptr<Zelvo::MDialog> OpenWidgetsPage(CPoint topLeft) {
  auto page = std::make_unique<WidgetsPage>();
  const CRect rect(topLeft.x, topLeft.y, topLeft.x + kWidgetsWidth, topLeft.y + kWidgetsHeight);
  if (page->Create(nullptr, kWidgetsTitle, WS_POPUP, WS_EX_APPWINDOW, rect) == nullptr) return nullptr;
  page->ShowWindow(SW_SHOWNOACTIVATE);
  return page;
}

}  // namespace gallery
