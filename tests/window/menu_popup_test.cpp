// The owner-drawn menu and the pop-up window on the offscreen backend, driven through the
// platform's input entry points: the keyboard walk over rows and sub-menus, choices reaching the
// owner window, closing on a press elsewhere and on a loss of focus, and the rows' looks read back
// from the presented pixels.
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/dialog_test_support.h"
#include "tests/window/window_test_support.h"
#include "toolkit/controls/menu_item.h"
#include "toolkit/controls/menu_wnd.h"
#include "toolkit/controls/mpopup_wnd.h"

using dialog_test::Screen;

namespace {

constexpr UINT kMenuMessage = WM_APP + 7;

// Ids of the rows of the test menu.
enum : UINT { kOpen = 1, kDisabled = 2, kLine = 3, kSave = 4, kMore = 5, kFirst = 11, kSecond = 12 };

class MenuTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    owner_ = window_test::CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{100, 100, 700, 600});
    ::SetActiveWindow(owner_);
    window_test::Pump();
    window_test::Log().clear();
  }

  // Open, Disabled (disabled), a separator, Save, More (a sub-menu: First, Second).
  Zelvo::MenuWnd* MakeMenu() {
    auto* menu = new Zelvo::MenuWnd(nullptr);
    menu->AddMenu(L"Open", kOpen, -1, 0, 0);
    menu->AddMenu(L"Disabled", kDisabled, -1, 0, 0);
    menu->AddSeparator(kLine, L"");
    menu->AddMenu(L"Save", kSave, -1, 0, 0);
    menu->AddMenu(L"More", kMore, -1, 0, 0);
    menu->SetItemEnable(L"Disabled", FALSE);
    auto* sub = new Zelvo::MenuWnd(nullptr);
    sub->AddMenu(L"First", kFirst, -1, 0, 0);
    sub->AddMenu(L"Second", kSecond, -1, 0, 0);
    EXPECT_TRUE(menu->SetSubMenu(kMore, sub));
    return menu;
  }

  // Creates and shows the menu at (150, 150); returns its window.
  HWND Show(Zelvo::MenuWnd* menu) {
    EXPECT_TRUE(menu->Create(owner_, CPoint(150, 150), kMenuMessage));
    HWND hwnd = menu->GetSafeHwnd();
    menu->ShowWindow(SW_SHOW);
    window_test::Pump();
    window_test::Log().clear();
    return hwnd;
  }

  static void Key(UINT vk) {
    platform::InputKey(vk, true);
    platform::InputKey(vk, false);
    window_test::Pump();
  }

  // The item ids the owner was told of, in order.
  std::vector<LPARAM> Chosen() const {
    std::vector<LPARAM> ids;
    for (const window_test::Recorded& r : window_test::Log()) {
      if (r.hwnd == owner_ && r.message == kMenuMessage) ids.push_back(r.lParam);
    }
    return ids;
  }

  HWND owner_ = nullptr;
};

TEST_F(MenuTest, ThreeRowsAndASeparatorMakeAMenuOf300By121) {
  auto* menu = new Zelvo::MenuWnd(nullptr);
  menu->AddMenu(L"One", 1, -1, 0, 0);
  menu->AddSeparator(2, L"");
  menu->AddMenu(L"Two", 3, -1, 0, 0);
  menu->AddMenu(L"Three", 4, -1, 0, 0);
  HWND hwnd = Show(menu);
  RECT rect{};
  ::GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 300);
  EXPECT_EQ(rect.bottom - rect.top, 6 + 3 * 35 + 4 + 6);
  EXPECT_EQ(rect.left, 150);
  EXPECT_EQ(rect.top, 150);
  EXPECT_EQ(menu->GetItem(3)->GetRect(), CRect(2, 6 + 35 + 4, 298, 6 + 35 + 4 + 35));
}

// One walk through the keyboard: each key, then which menus are shown, which is active, and the
// selection of each.
TEST_F(MenuTest, TheKeyboardWalksRowsAndSubMenus) {
  Zelvo::MenuWnd* menu = MakeMenu();
  HWND top = Show(menu);
  Zelvo::MenuWnd* sub = menu->GetItem(kMore)->GetPopupMenu();
  ASSERT_NE(sub, nullptr);
  struct Step {
    UINT key;
    UINT topSelected;
    bool subShown;
    UINT subSelected;  // when shown
    const char* why;
  };
  const Step steps[] = {
      {VK_DOWN, kOpen, false, 0, "the first row"},
      {VK_DOWN, kSave, false, 0, "the disabled row and the separator are skipped"},
      {VK_DOWN, kMore, false, 0, "next row"},
      {VK_DOWN, kOpen, false, 0, "wraps to the top"},
      {VK_UP, kMore, false, 0, "wraps to the bottom"},
      {VK_RIGHT, kMore, true, kFirst, "opens the sub-menu on its first row"},
      {VK_DOWN, kMore, true, kSecond, "the sub-menu takes the keys"},
      {VK_DOWN, kMore, true, kFirst, "and wraps"},
      {VK_LEFT, kMore, false, 0, "closes the sub-menu, back on its row"},
      {VK_RETURN, kMore, true, kFirst, "Enter opens it too"},
      {VK_ESCAPE, kMore, false, 0, "Escape closes only the sub-menu"},
      {VK_HOME, kOpen, false, 0, "Home"},
      {VK_END, kMore, false, 0, "End"},
      {VK_RIGHT, kMore, true, kFirst, "open again"},
      {VK_LEFT, kMore, false, 0, "and closed again"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    Key(step.key);
    ASSERT_TRUE(::IsWindow(top)) << "the top menu stays open";
    EXPECT_EQ(menu->GetSelectedID(), step.topSelected);
    EXPECT_EQ(sub->IsSubMenuShown(), step.subShown);
    EXPECT_EQ(::GetActiveWindow(), step.subShown ? sub->GetSafeHwnd() : top);
    if (step.subShown) {
      EXPECT_EQ(sub->GetSelectedID(), step.subSelected);
    }
    // The selected row shows the hover look; the sub-menu's row stays lit while it is open.
    EXPECT_TRUE(menu->GetItem(step.topSelected)->IsHover());
  }
  EXPECT_TRUE(Chosen().empty()) << "walking chooses nothing";
  // Enter on a plain row chooses it: the owner hears its id and the menu closes.
  Key(VK_HOME);
  Key(VK_RETURN);
  EXPECT_EQ(Chosen(), std::vector<LPARAM>{kOpen});
  EXPECT_FALSE(::IsWindow(top));
}

// Near the edges of the work area the menu moves back onto it, and its sub-menu opens on the
// left of it where the right has no room.
TEST_F(MenuTest, AMenuAndItsSubMenuStayOnTheWorkArea) {
  platform::offscreen::SetScreen(RECT{0, 0, 1280, 720}, RECT{0, 30, 1280, 690});
  // The menu is 300 x 156 with the "More" row 115 below its top; the sub-menu is 300 x 82.
  struct Case {
    POINT at;
    POINT menu;
    POINT sub;
    const char* why;
  };
  const Case cases[] = {
      {{150, 150}, {150, 150}, {448, 259}, "room everywhere: at the point, the sub-menu on the right"},
      {{1100, 600}, {980, 534}, {682, 608}, "bottom right: moved up and left, the sub-menu on the left and up"},
      {{-50, 10}, {0, 30}, {298, 139}, "above and left of the work area: moved onto it"},
      {{700, 40}, {700, 40}, {402, 149}, "no room on the right for the sub-menu only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Zelvo::MenuWnd* menu = MakeMenu();
    ASSERT_TRUE(menu->Create(owner_, CPoint(c.at.x, c.at.y), kMenuMessage));
    HWND top = menu->GetSafeHwnd();
    menu->ShowWindow(SW_SHOW);
    window_test::Pump();
    RECT rect{};
    ::GetWindowRect(top, &rect);
    EXPECT_EQ(rect.left, c.menu.x);
    EXPECT_EQ(rect.top, c.menu.y);
    EXPECT_EQ(rect.bottom - rect.top, 156);
    Key(VK_END);
    Key(VK_RIGHT);
    HWND sub = menu->GetItem(kMore)->GetPopupMenu()->GetSafeHwnd();
    ASSERT_TRUE(::IsWindowVisible(sub));
    ::GetWindowRect(sub, &rect);
    EXPECT_EQ(rect.left, c.sub.x);
    EXPECT_EQ(rect.top, c.sub.y);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    ASSERT_FALSE(::IsWindow(top)) << "Escape twice closes the chain";
  }
}

TEST_F(MenuTest, AChoiceInASubMenuReachesTheOwnerAndClosesTheChain) {
  Zelvo::MenuWnd* menu = MakeMenu();
  HWND top = Show(menu);
  Key(VK_END);
  Key(VK_RIGHT);
  Key(VK_DOWN);
  HWND subWindow = menu->GetItem(kMore)->GetPopupMenu()->GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(subWindow));
  Key(VK_RETURN);
  EXPECT_EQ(Chosen(), std::vector<LPARAM>{kSecond});
  EXPECT_FALSE(::IsWindow(top));
  EXPECT_FALSE(::IsWindow(subWindow));
  EXPECT_EQ(::GetActiveWindow(), owner_) << "the owner is active again";
}

TEST_F(MenuTest, EscapeClosesATopMenuWithoutAChoice) {
  HWND top = Show(MakeMenu());
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_FALSE(::IsWindow(top));
  EXPECT_TRUE(Chosen().empty());
}

TEST_F(MenuTest, ClickingARowPostsItsIdAndAPressReleasedOutsideChoosesNothing) {
  Zelvo::MenuWnd* menu = MakeMenu();
  HWND top = Show(menu);
  const CRect save = menu->GetItem(kSave)->GetRect();
  const CPoint inSave = save.CenterPoint();
  // Pressed on Save, released on Open: nothing.
  dialog_test::MoveTo(top, inSave.x, inSave.y);
  dialog_test::Press(top, inSave.x, inSave.y);
  const CPoint inOpen = menu->GetItem(kOpen)->GetRect().CenterPoint();
  dialog_test::MoveTo(top, inOpen.x, inOpen.y);
  dialog_test::Release(top, inOpen.x, inOpen.y);
  EXPECT_TRUE(Chosen().empty());
  ASSERT_TRUE(::IsWindow(top));
  // The disabled row ignores the mouse.
  const CPoint inDisabled = menu->GetItem(kDisabled)->GetRect().CenterPoint();
  dialog_test::MoveTo(top, inDisabled.x, inDisabled.y);
  dialog_test::Press(top, inDisabled.x, inDisabled.y);
  dialog_test::Release(top, inDisabled.x, inDisabled.y);
  EXPECT_TRUE(Chosen().empty());
  EXPECT_EQ(menu->GetItem(kDisabled)->GetState(), 3);
  ASSERT_TRUE(::IsWindow(top));
  dialog_test::MoveTo(top, inSave.x, inSave.y);
  dialog_test::Press(top, inSave.x, inSave.y);
  dialog_test::Release(top, inSave.x, inSave.y);
  EXPECT_EQ(Chosen(), std::vector<LPARAM>{kSave});
  EXPECT_FALSE(::IsWindow(top));
}

TEST_F(MenuTest, ThePointerRestingOnARowOpensItsSubMenuAndAClickThereChooses) {
  platform::clock::UseManualTime(true);
  Zelvo::MenuWnd* menu = MakeMenu();
  HWND top = Show(menu);
  Zelvo::MenuWnd* sub = menu->GetItem(kMore)->GetPopupMenu();
  const CPoint inMore = menu->GetItem(kMore)->GetRect().CenterPoint();
  dialog_test::MoveTo(top, inMore.x, inMore.y);
  EXPECT_FALSE(sub->IsSubMenuShown()) << "not at once";
  ASSERT_TRUE(window_test::PumpUntil([&] { return sub->IsSubMenuShown(); }, 1000));
  RECT topRect{}, subRect{};
  ::GetWindowRect(top, &topRect);
  ::GetWindowRect(sub->GetSafeHwnd(), &subRect);
  EXPECT_GE(subRect.left, topRect.right - 2) << "beside the menu";
  // Resting on another row closes it; back on its row opens it again.
  const CPoint inSave = menu->GetItem(kSave)->GetRect().CenterPoint();
  dialog_test::MoveTo(top, inSave.x, inSave.y);
  ASSERT_TRUE(window_test::PumpUntil([&] { return !sub->IsSubMenuShown(); }, 1000));
  EXPECT_FALSE(menu->GetItem(kMore)->IsHover());
  dialog_test::MoveTo(top, inMore.x, inMore.y);
  ASSERT_TRUE(window_test::PumpUntil([&] { return sub->IsSubMenuShown(); }, 1000));
  // Over to the sub-menu's second row and click.
  const CPoint inSecond = sub->GetItem(kSecond)->GetRect().CenterPoint();
  HWND subWindow = sub->GetSafeHwnd();
  dialog_test::MoveTo(subWindow, inSecond.x, inSecond.y);
  EXPECT_TRUE(menu->GetItem(kMore)->IsHover()) << "the row stays lit while its sub-menu is open";
  dialog_test::Press(subWindow, inSecond.x, inSecond.y);
  dialog_test::Release(subWindow, inSecond.x, inSecond.y);
  window_test::Pump();
  EXPECT_EQ(Chosen(), std::vector<LPARAM>{kSecond});
  EXPECT_FALSE(::IsWindow(top));
}

// What ends a shown menu without a choice: a press outside every window of the program, a press
// on the owner window, or the desktop's focus going elsewhere; with its sub-menu open, too.
TEST_F(MenuTest, APressElsewhereOrALossOfFocusClosesTheMenuAndItsSubMenu) {
  struct Case {
    const char* what;
    bool withSubMenu;
    void (*act)(HWND owner, HWND active);
  };
  const Case cases[] = {
      {"press outside", false,
       [](HWND, HWND) {
         platform::InputMouseButton(platform::MouseButton::Left, true, POINT{1500, 900});
       }},
      {"press on the owner", false,
       [](HWND owner, HWND) {
         platform::InputMouseButton(platform::MouseButton::Left, true, Screen(owner, 500, 450));
       }},
      {"focus lost", false, [](HWND, HWND active) { platform::InputNativeFocusChanged(active, false); }},
      {"press outside, sub-menu open", true,
       [](HWND, HWND) {
         platform::InputMouseButton(platform::MouseButton::Left, true, POINT{1500, 900});
       }},
      {"focus lost, sub-menu open", true, [](HWND, HWND active) { platform::InputNativeFocusChanged(active, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Zelvo::MenuWnd* menu = MakeMenu();
    HWND top = Show(menu);
    EXPECT_EQ(platform::offscreen::PressesOutsideWatcher(), top) << "the menu asked for presses elsewhere";
    HWND subWindow = nullptr;
    if (c.withSubMenu) {
      Key(VK_END);
      Key(VK_RIGHT);
      subWindow = menu->GetItem(kMore)->GetPopupMenu()->GetSafeHwnd();
      ASSERT_EQ(::GetActiveWindow(), subWindow);
    }
    c.act(owner_, ::GetActiveWindow());
    window_test::Pump();
    platform::InputMouseButton(platform::MouseButton::Left, false, POINT{1500, 900});
    window_test::Pump();
    EXPECT_FALSE(::IsWindow(top));
    if (subWindow != nullptr) {
      EXPECT_FALSE(::IsWindow(subWindow));
    }
    EXPECT_TRUE(Chosen().empty());
    window_test::Log().clear();
    ::SetActiveWindow(owner_);
    window_test::Pump();
  }
}

TEST_F(MenuTest, RowsShowTheSelectionColourUnderThePointerAndDisabledRowsGreyText) {
  Zelvo::MenuWnd* menu = MakeMenu();
  HWND top = Show(menu);
  auto shown = [&](CPoint p) {
    ::UpdateWindow(top);
    window_test::Pump();
    return platform::offscreen::PresentedPixel(top, p.x, p.y) & 0x00FFFFFFu;
  };
  const CRect save = menu->GetItem(kSave)->GetRect();
  const CPoint blank(save.right - 10, save.top + save.Height() / 2);  // right of the text
  // The plain fill is drawn at alpha 0xFE, so its presented (premultiplied) colour is one lower.
  EXPECT_EQ(shown(blank), 0xC7C7C7u) << "the window's plain fill";
  dialog_test::MoveTo(top, save.CenterPoint().x, save.CenterPoint().y);
  EXPECT_EQ(shown(blank), 0xBD30FFu) << "selection colour under the pointer";
  const CPoint inOpen = menu->GetItem(kOpen)->GetRect().CenterPoint();
  dialog_test::MoveTo(top, inOpen.x, inOpen.y);
  EXPECT_EQ(shown(blank), 0xC7C7C7u) << "back to the plain fill when the pointer leaves";
  // Text: white on enabled rows, grey on the disabled one.
  auto count = [&](const CRect& row, std::uint32_t colour) {
    ::UpdateWindow(top);
    window_test::Pump();
    int n = 0;
    for (int y = row.top; y < row.bottom; ++y) {
      for (int x = row.left; x < row.left + 120; ++x) {
        if ((platform::offscreen::PresentedPixel(top, x, y) & 0x00FFFFFFu) == colour) ++n;
      }
    }
    return n;
  };
  const CRect disabled = menu->GetItem(kDisabled)->GetRect();
  EXPECT_GT(count(save, 0xFFFFFFu), 10);
  EXPECT_EQ(count(disabled, 0xFFFFFFu), 0);
  EXPECT_GT(count(disabled, 0x808080u), 10);
}

TEST_F(MenuTest, PendingChangesApplyWhenTheWindowIsMade) {
  auto* menu = new Zelvo::MenuWnd(nullptr);
  menu->AddMenu(L"Alpha", 1, -1, 0, 0);
  menu->AddMenu(L"Beta", 2, -1, 0, 0);
  menu->AddMenu(L"Gamma", 3, -1, 0, 0);
  menu->SetItemTitle(L"Alpha", L"Renamed");
  menu->SetItemVisible(L"Beta", FALSE);
  menu->SetItemEnable(L"Gamma", FALSE);
  menu->SetItemCheck(L"Renamed", TRUE);
  EXPECT_EQ(menu->GetItem(1)->GetTitle(), CString(L"Alpha")) << "kept until the window exists";
  HWND hwnd = Show(menu);
  EXPECT_EQ(menu->GetItem(1)->GetTitle(), CString(L"Renamed"));
  EXPECT_FALSE(menu->GetItem(1)->GetCheck()) << "rows made by AddMenu keep no check";
  EXPECT_FALSE(menu->GetItem(2)->IsVisible());
  EXPECT_FALSE(menu->GetItem(3)->IsEnabled());
  RECT rect{};
  ::GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.bottom - rect.top, 6 + 2 * 35 + 6) << "the hidden row takes no room";
  // After creation a change applies at once.
  menu->SetItemVisible(L"Beta", TRUE);
  ::GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.bottom - rect.top, 6 + 3 * 35 + 6);
}

// A bare pop-up: made with controls by name, not draggable, closed by a press elsewhere.
class CountingPopup : public Zelvo::MPopupWnd {
 public:
  explicit CountingPopup(int* destroyed) : destroyed_(destroyed) {}
  void InitUI(CRect) override { CreateControl(L"MButton", 9, CRect(10, 10, 90, 40), L"OK", 1, 1); }
  BOOL PostNcDestroy() override {
    ++*destroyed_;
    return 0;
  }

 private:
  int* destroyed_;
};

TEST_F(MenuTest, APopupClosesOnAPressElsewhereAndCannotBeDragged) {
  int destroyed = 0;
  CountingPopup popup(&destroyed);
  HWND hwnd = popup.Create(owner_, L"Popup", WS_POPUP, 0, CRect(300, 300, 500, 400));
  ASSERT_NE(hwnd, nullptr);
  EXPECT_NE(popup.GetControl(9), nullptr);
  EXPECT_EQ(popup.SendMessageToParent(1, 0, 0), 0) << "no parent";
  popup.ShowWindow(SW_SHOW);
  window_test::Pump();
  // Its paint manager draws it: the plain fill (alpha 0xFE, so one lower once premultiplied)
  // inside a one-pixel border.
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 150, 80) & 0x00FFFFFFu, 0xC7C7C7u);
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd, 0, 50) & 0x00FFFFFFu, 0x646464u);
  // A press on an empty spot does not start a window move.
  dialog_test::Press(hwnd, 150, 80);
  EXPECT_EQ(platform::offscreen::SystemMoveWindow(), nullptr);
  dialog_test::Release(hwnd, 150, 80);
  EXPECT_TRUE(::IsWindow(hwnd));
  platform::InputMouseButton(platform::MouseButton::Left, true, POINT{1600, 50});
  window_test::Pump();
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(destroyed, 1);
}

TEST_F(MenuTest, APopupIsMadeAToolWindowWithoutCaptionOrSizingBorder) {
  int destroyed = 0;
  CountingPopup popup(&destroyed);
  HWND hwnd = popup.Create(owner_, L"Popup", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_TABSTOP, WS_EX_APPWINDOW,
                           CRect(300, 300, 500, 400));
  ASSERT_NE(hwnd, nullptr);
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x8), WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x8);
  EXPECT_EQ(style & (WS_POPUP | WS_TABSTOP), WS_POPUP | WS_TABSTOP) << "the other bits stay";
  EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
  ::DestroyWindow(hwnd);
  EXPECT_EQ(destroyed, 1);
}

// A plain control that owns a pop-up (as a combo box owns its drop-down) and records what the
// pop-up tells it.
class PopupOwner : public Zelvo::MControl {
 public:
  PopupOwner() : MControl(nullptr, 40, CRect(0, 0, 10, 10), TRUE, TRUE, TRUE) {}
  void DrawControl(HDC&, CRect) override {}
  LONG OnMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) override {
    heard.push_back({controlId, code, wParam, lParam});
    return 77;
  }
  struct Heard {
    UINT controlId, code, wParam;
    LONG lParam;
  };
  std::vector<Heard> heard;
};

TEST_F(MenuTest, APopupTellsTheControlThatOwnsItThroughItsOnMessage) {
  int destroyed = 0;
  CountingPopup popup(&destroyed);
  PopupOwner owner;
  popup.SetParent(&owner);
  EXPECT_EQ(popup.SendMessageToParent(2, 5, 6), 77) << "the owner's answer comes back";
  ASSERT_EQ(owner.heard.size(), 1u);
  EXPECT_EQ(owner.heard[0].controlId, 0u);
  EXPECT_EQ(owner.heard[0].code, 2u);
  EXPECT_EQ(owner.heard[0].wParam, 5u);
  EXPECT_EQ(owner.heard[0].lParam, 6);
}

}  // namespace
