#include "examples/gallery/widgets_page.h"

#include "examples/gallery/gallery_parts.h"
#include "platform/core/window_api.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/manager.h"

namespace gallery {

void WidgetsPage::InitUI(CRect) {
  LoadBKImage(L"widgets_background.png");
  auto *heading =
      static_cast<Zelvo::MText *>(CreateControl(L"MText", 1, CRect(24, 8, 300, 32), L"Zelvo widgets", TRUE, FALSE));
  heading->SetFont(Zelvo::Manager::GetFontName(), 17, Gdiplus::FontStyleBold);
  heading->SetTextColor(Gdiplus::Color(0xFFE8EEF5));
  AddEditDemo(*this, CRect(20, 230, 540, 410));
}

bool WidgetsPage::Open(int x, int y) {
  if (Create(nullptr, kWidgetsTitle, WS_POPUP, WS_EX_APPWINDOW, CRect(x, y, x + kWidgetsWidth, y + kWidgetsHeight)) ==
      nullptr) {
    return false;
  }
  ::ShowWindow(GetSafeHwnd(), SW_SHOW);
  return true;
}

}  // namespace gallery
