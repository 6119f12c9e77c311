// An owner-drawn menu on Xvfb, without a window manager: xdotool moves the real pointer over a
// row (the server holds the selection colour there), a click chooses it and the choice reaches
// the owner window; a menu opened again closes on a click on the bare root window, which only the
// menu's pointer grab lets the program see, also when that click reaches the server before the
// menu's own request for the focus.
#include "x11_test_support.h"  // first: GoogleTest before Xlib

#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/window_api.h"
#include "x11_pump.h"
#include "x11_click_dialog.h"
#include "x11_menu_owner.h"

namespace x11test {
namespace {

constexpr std::uint32_t kSelection = 0xBD30FF;  // the menu's default selection colour

class X11Menu : public X11ToolkitTest {
 protected:
  Window ViewableByTitle(const std::string &title) {
    Window window = None;
    PumpUntil([&] {
      window = FindByTitle(title);
      XWindowAttributes attributes{};
      return window != None && XGetWindowAttributes(observer(), window, &attributes) &&
             attributes.map_state == IsViewable;
    });
    return window;
  }
};

TEST_F(X11Menu, AClickedRowReachesTheOwnerAndAClickOnTheRootClosesTheMenu) {
  MenuOwner owner;
  ASSERT_TRUE(owner.Create(L"x11 menu owner", 100, 100, 400, 300));
  ASSERT_NE(ViewableByTitle("x11 menu owner"), None);

  ASSERT_TRUE(owner.OpenMenu(150, 150));
  const Window menu = ViewableByTitle("Menu Window");
  ASSERT_NE(menu, None) << "the menu is shown";
  const XRectangle at = GeometryOf(menu);
  EXPECT_EQ(at.x, 150);
  EXPECT_EQ(at.y, 150);
  EXPECT_EQ(at.width, MenuOwner::kMenuWidth);

  // The second row, under the real pointer, shows the selection colour right of its text.
  const int rowY = MenuOwner::kTopMargin + MenuOwner::kRowHeight + MenuOwner::kRowHeight / 2;
  ASSERT_EQ(Xdotool({"mousemove", std::to_string(at.x + 150), std::to_string(at.y + rowY)}), 0);
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(observer(), menu, MenuOwner::kMenuWidth - 20, rowY) == kSelection; }))
      << std::hex << PixelAt(observer(), menu, MenuOwner::kMenuWidth - 20, rowY);
  ASSERT_EQ(Xdotool({"click", "1"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return !owner.Chosen().empty() && !owner.MenuOpen(); }));
  EXPECT_EQ(owner.Chosen(), std::vector<long>{static_cast<long>(MenuOwner::kFirstRow + 1)});

  // Again, and a click far away on the root window: no choice, the menu closes.
  ASSERT_TRUE(owner.OpenMenu(150, 150));
  ASSERT_NE(ViewableByTitle("Menu Window"), None);
  ASSERT_EQ(Xdotool({"mousemove", "900", "700"}), 0);
  PumpOnce();
  EXPECT_TRUE(owner.MenuOpen()) << "moving away alone does not close it";
  ASSERT_EQ(Xdotool({"click", "1"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return !owner.MenuOpen(); }));
  EXPECT_EQ(owner.Chosen().size(), 1u);
}

TEST_F(X11Menu, AClickOnTheRootBeforeTheMenuTookTheFocusStillClosesIt) {
  MenuOwner owner;
  ASSERT_TRUE(owner.Create(L"x11 menu owner", 100, 100, 400, 300));
  ASSERT_NE(ViewableByTitle("x11 menu owner"), None);

  // Nothing is pumped: the server maps the menu and takes its grab, while the program asks for
  // the focus only when it reads the map's notification, after the click below.
  ASSERT_TRUE(owner.OpenMenu(150, 150));
  ASSERT_TRUE(WaitFor([&] {
    const Window menu = FindByTitle("Menu Window");
    XWindowAttributes attributes{};
    return menu != None && XGetWindowAttributes(observer(), menu, &attributes) && attributes.map_state == IsViewable;
  })) << "the menu is shown";
  ASSERT_EQ(Xdotool({"mousemove", "900", "700", "click", "1"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return !owner.MenuOpen(); })) << "the focus given later does not undo the click";
  EXPECT_TRUE(owner.Chosen().empty());
}

}  // namespace
}  // namespace x11test
