// The gallery's menus, pop-up and loading window: three buttons, each opening one of them, and a
// line saying what was chosen. Everything here is run by one invisible control of the widgets
// window (Widgets2Demo): it owns the buttons (their clicks come to it), takes the menu's and the
// loading window's messages as the window offers them to its controls, and keeps the pop-up and
// the loading window, which go with it when the window's controls are freed.
#include <memory>
#include <string>

#include "gallery_parts.h"
#include "widgets2_layout.h"
#include "platform/core/window_api.h"
#include "toolkit/controls/loading_wnd.h"
#include "toolkit/controls/mbutton.h"
#include "toolkit/controls/menu_wnd.h"
#include "toolkit/controls/mpopup_wnd.h"
#include "toolkit/controls/mtext.h"

namespace {

constexpr UINT kMenuMessage = WM_APP + 0x120;
const Gdiplus::Color kInk(0xFFE8EEF5);

enum : UINT {
  kDemo = 2000,
  kMenuButton,
  kPopupButton,
  kLoadingButton,
  kStatus,
  // Menu rows.
  kOpen = 2100,
  kSave,
  kLine,
  kRecent,
  kLocked,
  kNotes,
  kFanProfile,
  kPopupText = 2200,
  kPopupClose,
};

const wchar_t* RowName(UINT id) {
  switch (id) {
    case kOpen:
      return L"Open";
    case kSave:
      return L"Save";
    case kNotes:
      return L"Recent: notes.txt";
    case kFanProfile:
      return L"Recent: fan profile";
    default:
      return L"?";
  }
}

// A small pop-up with a line of text and a button that closes it; it also closes when the user
// works elsewhere.
class DemoPopup : public Zelvo::MPopupWnd {
 public:
  void InitUI(CRect client) override {
    SetLayeredWindow(TRUE);
    SetBackMode(Zelvo::BACKMODE_FRAME, 8);
    LoadBKImage(L"menu.png");
    auto* text = static_cast<Zelvo::MText*>(CreateArea(L"MText", kPopupText, CRect(14, 10, client.right - 14, 50),
                                                       L"A pop-up: click elsewhere or Close.", TRUE, 0));
    text->SetTextColor(kInk);
    text->EnableMultiLine(TRUE);
    auto* close = static_cast<Zelvo::MButton*>(CreateControl(
        L"MButton", kPopupClose, CRect(client.right - 96, client.bottom - 42, client.right - 14, client.bottom - 12),
        L"Close", TRUE, TRUE));
    close->SetImage(L"button.png", 4);
    close->SetTextColor(kInk);
  }
  LRESULT OnMessage(UINT controlId, UINT code, WPARAM, LPARAM) override {
    if (controlId == kPopupClose && code == Zelvo::kNotifyClicked) CloseWindow();
    return 0;
  }
};

class Widgets2Demo : public Zelvo::MControl {
 public:
  Widgets2Demo(Zelvo::MDialog& dialog, CRect area)
      : MControl(&dialog, kDemo, area, FALSE, TRUE, FALSE), dialog_(dialog) {}

  ~Widgets2Demo() override {
    if (loading_ != nullptr && loading_->GetSafeHwnd() != nullptr) loading_->DestroyWindow();
    if (popup_ != nullptr && popup_->GetSafeHwnd() != nullptr) popup_->DestroyWindow();
  }

  void Build() {
    using namespace gallery;
    const CRect area = GetRect();
    const int top = area.top;
    const wchar_t* titles[] = {L"Menu", L"Pop-up", L"Loading"};
    const UINT ids[] = {kMenuButton, kPopupButton, kLoadingButton};
    for (int i = 0; i < 3; ++i) {
      const int left = area.left + i * kWidgets2ButtonStep;
      Button(ids[i], CRect(left, top, left + kWidgets2ButtonWidth, top + kWidgets2ButtonHeight), titles[i]);
    }
    status_ = static_cast<Zelvo::MText*>(dialog_.GetPaintManager().CreateControl(
        0, this, L"MText", kStatus, CRect(area.left, top + 44, area.right, top + 68), L"Nothing chosen yet", TRUE, 0));
    status_->SetTextColor(kInk);
  }

  void DrawControl(HDC&, CRect) override {}

  // The buttons' repaint requests go on to the window.
  LONG OnControlUpdate(CRect rect, BOOL refresh, Zelvo::MControl* control) override {
    return dialog_.OnControlUpdate(rect, refresh, control);
  }

  LONG OnBaseMessage(UINT controlId, UINT code, UINT, LONG) override {
    if (code != Zelvo::kNotifyClicked) return 0;
    switch (controlId) {
      case kMenuButton:
        OpenMenu();
        break;
      case kPopupButton:
        OpenPopup();
        break;
      case kLoadingButton:
        ToggleLoading();
        break;
      default:
        break;
    }
    return 0;
  }

  // The window offers every message to its controls first.
  LRESULT OnWindowMessage(UINT msg, WPARAM, LPARAM lParam) override {
    if (msg == kMenuMessage) {
      Say(std::wstring(L"Menu: ") + RowName(static_cast<UINT>(lParam)));
      return 1;
    }
    if (msg == Zelvo::WM_LOADING_CLOSE) {
      if (loading_ != nullptr) loading_->DestroyWindow();
      Say(L"Loading window closed by its button");
      return 1;
    }
    return 0;
  }

 private:
  void Button(UINT id, CRect rect, const wchar_t* title) {
    auto* button = static_cast<Zelvo::MButton*>(
        dialog_.GetPaintManager().CreateControl(1, this, L"MButton", id, rect, title, 1, 1));
    button->SetImage(L"button.png", 4);
    button->SetTextColor(kInk);
  }

  void Say(const std::wstring& text) {
    if (status_ != nullptr) status_->SetTitle(text.c_str());
  }

  POINT BelowButton(UINT id) {
    const CRect rect = dialog_.GetControl(id)->GetRect();
    POINT point{rect.left, rect.bottom + 2};
    ::ClientToScreen(dialog_.GetSafeHwnd(), &point);
    return point;
  }

  void OpenMenu() {
    // The menu deletes itself when its window is gone; the sub-menu goes with its row.
    auto* menu = new Zelvo::MenuWnd(this);
    menu->SetLayeredWindow(TRUE);  // the panel's rounded corners stay see-through
    menu->SetMenuWidth(200);
    menu->SetItemHeight(30);
    menu->SetMenuFont(L"Arial", 15, 0);
    menu->SetTextMargin(14);
    menu->SetItemFrameWidth(3);
    menu->SetSelectColor(Gdiplus::Color(0xFF2F6DB5));
    menu->AddMenu(L"Open", kOpen, -1, 0, 0);
    menu->AddMenu(L"Save", kSave, -1, 0, 0);
    menu->AddSeparator(kLine, L"menu_line.png");
    menu->AddMenu(L"Recent  \u25B8", kRecent, -1, 0, 0);
    menu->AddMenu(L"Locked", kLocked, -1, 0, 0);
    menu->SetItemEnable(L"Locked", FALSE);
    auto* recent = new Zelvo::MenuWnd(this);
    recent->SetLayeredWindow(TRUE);
    recent->SetMenuWidth(190);
    recent->SetItemHeight(30);
    recent->SetMenuFont(L"Arial", 15, 0);
    recent->SetTextMargin(14);
    recent->SetItemFrameWidth(3);
    recent->SetSelectColor(Gdiplus::Color(0xFF2F6DB5));
    recent->AddMenu(L"notes.txt", kNotes, -1, 0, 0);
    recent->AddMenu(L"fan profile", kFanProfile, -1, 0, 0);
    menu->SetSubMenu(kRecent, recent);
    const POINT at = BelowButton(kMenuButton);
    if (!menu->Create(dialog_.GetSafeHwnd(), CPoint(at.x, at.y), kMenuMessage, CString(L"menu.png"), 8, 200,
                      Zelvo::BACKMODE_FRAME)) {
      delete menu;
      return;
    }
    recent->LoadBKImage(L"menu.png");
    recent->SetBackMode(Zelvo::BACKMODE_FRAME, 8);
    menu->ShowWindow(SW_SHOW);
  }

  void OpenPopup() {
    if (popup_ == nullptr) popup_ = std::make_unique<DemoPopup>();
    if (popup_->GetSafeHwnd() != nullptr) return;
    const POINT at = BelowButton(kPopupButton);
    popup_->Create(dialog_.GetSafeHwnd(), L"Pop-up", WS_POPUP, 0, CRect(at.x, at.y, at.x + 240, at.y + 110));
    popup_->ShowWindow(SW_SHOW);
  }

  void ToggleLoading() {
    if (loading_ != nullptr && loading_->GetSafeHwnd() != nullptr) {
      loading_->DestroyWindow();
      Say(L"Loading window closed");
      return;
    }
    loading_ = std::make_unique<Zelvo::LoadingWnd>();
    RECT window{};
    ::GetWindowRect(dialog_.GetSafeHwnd(), &window);
    const int left = window.left + (window.right - window.left - 360) / 2;
    const int top = window.top + 60;
    loading_->CreateDlg(dialog_.GetSafeHwnd(), CRect(left, top, left + 360, top + 200));
    Say(L"Loading: its cross tells this window, which closes it");
  }

  Zelvo::MDialog& dialog_;
  Zelvo::MText* status_ = nullptr;
  std::unique_ptr<DemoPopup> popup_;
  std::unique_ptr<Zelvo::LoadingWnd> loading_;
};

}  // namespace

void AddWidgets2Demo(Zelvo::MDialog& dialog, CRect area) {
  auto* demo = new Widgets2Demo(dialog, area);
  // The window's control list owns the demo; it must be there before its buttons, which it
  // makes with the window's factory.
  dialog.GetPaintManager().AdoptControl(1, demo);
  demo->Build();
}
