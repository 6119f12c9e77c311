// The gallery's "Zelvo widgets" window as a person uses it, in its own process on the test's
// Xvfb: the Menu button opens a menu below it and a chosen row changes the status line; the
// Loading button opens the loading window, whose animation moves; the Pop-up button opens a
// pop-up that a click on the bare root closes.
#include "x11_test_support.h"  // first: GoogleTest before Xlib

#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "examples/gallery/widgets2_layout.h"
#include "examples/gallery/widgets_layout.h"

extern char **environ;

namespace x11test {
namespace {

#ifdef GALLERY_PROGRAM

std::vector<std::uint32_t> PixelsOf(Display *display, Window window, int left, int top, int width, int height) {
  std::vector<std::uint32_t> pixels;
  XImage *image = XGetImage(display, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  }
  XDestroyImage(image);
  return pixels;
}

// Up to 20 s: the gallery is another process, slow to start under the sanitizers.
template <typename Predicate>
bool WaitLong(Predicate predicate) {
  for (int i = 0; i < 1000; ++i) {
    if (predicate()) return true;
    SleepMs(20);
  }
  return predicate();
}

class X11GalleryWidgets : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    char *argv[] = {const_cast<char *>(GALLERY_PROGRAM), nullptr};
    ASSERT_EQ(posix_spawn(&gallery_, GALLERY_PROGRAM, nullptr, nullptr, argv, environ), 0);
  }
  void TearDown() override {
    if (gallery_ > 0) {
      kill(gallery_, SIGTERM);
      int status = 0;
      waitpid(gallery_, &status, 0);
    }
    XvfbTest::TearDown();
  }
  bool Viewable(Window window) {
    XWindowAttributes attributes{};
    return window != None && XGetWindowAttributes(observer(), window, &attributes) &&
           attributes.map_state == IsViewable;
  }
  // The viewable top-level window titled `title`, or None after the wait.
  Window Shown(const std::string &title) {
    Window window = None;
    WaitLong([&] {
      window = FindByTitle(title);
      return Viewable(window);
    });
    return Viewable(window) ? window : None;
  }
  bool Gone(const std::string &title) {
    return WaitLong([&] { return !Viewable(FindByTitle(title)); });
  }
  int Click(int x, int y) { return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

  pid_t gallery_ = -1;
};

TEST_F(X11GalleryWidgets, MenuLoadingWindowAndPopupOpenFromTheirButtons) {
  using namespace gallery;
  char title[64];
  std::wcstombs(title, kWidgetsTitle, sizeof title);
  const Window widgets = Shown(title);
  ASSERT_NE(widgets, None) << "the widgets window did not appear";
  const XRectangle at = GeometryOf(widgets);
  // The status line below the buttons, as it is before anything was chosen (once painted).
  const int statusLeft = kWidgets2Left, statusTop = kWidgets2Top + 44;
  std::vector<std::uint32_t> status;
  ASSERT_TRUE(WaitLong([&] {
    status = PixelsOf(observer(), widgets, statusLeft, statusTop, 300, 24);
    return !status.empty() && std::count(status.begin(), status.end(), status[0]) != static_cast<long>(status.size());
  })) << "the status line was not painted";

  // The menu opens below its button; its second row is "Save".
  ASSERT_EQ(Click(at.x + Widgets2ButtonX(kMenuButtonIndex), at.y + Widgets2ButtonY()), 0);
  const Window menu = Shown("Menu Window");
  ASSERT_NE(menu, None) << "the menu did not open";
  const XRectangle menuAt = GeometryOf(menu);
  EXPECT_EQ(menuAt.x, at.x + kWidgets2Left);
  EXPECT_EQ(menuAt.y, at.y + kWidgets2Top + kWidgets2ButtonHeight + 2);
  ASSERT_EQ(Click(menuAt.x + 60, menuAt.y + 6 + 30 + 15), 0);
  EXPECT_TRUE(Gone("Menu Window")) << "a chosen row closes the menu";
  EXPECT_TRUE(WaitLong([&] { return PixelsOf(observer(), widgets, statusLeft, statusTop, 300, 24) != status; }))
      << "the status line did not say what was chosen";

  // The loading window: its animation moves by itself.
  ASSERT_EQ(Click(at.x + Widgets2ButtonX(kLoadingButtonIndex), at.y + Widgets2ButtonY()), 0);
  const Window loading = Shown("Loading Window");
  ASSERT_NE(loading, None) << "the loading window did not open";
  const XRectangle loadingAt = GeometryOf(loading);
  const int animationLeft = (loadingAt.width - 232) / 2, animationTop = (loadingAt.height - 58) / 2;
  const std::vector<std::uint32_t> frame = PixelsOf(observer(), loading, animationLeft, animationTop, 232, 58);
  ASSERT_FALSE(frame.empty());
  EXPECT_TRUE(WaitLong([&] { return PixelsOf(observer(), loading, animationLeft, animationTop, 232, 58) != frame; }))
      << "the animation did not move";
  // Its cross tells the widgets window, which closes it.
  ASSERT_EQ(Click(loadingAt.x + loadingAt.width - 39 + 12, loadingAt.y + 10 + 12), 0);
  EXPECT_TRUE(Gone("Loading Window"));

  // The pop-up opens, and a click on the bare root closes it.
  ASSERT_EQ(Click(at.x + Widgets2ButtonX(kPopupButtonIndex), at.y + Widgets2ButtonY()), 0);
  ASSERT_NE(Shown("Pop-up"), None) << "the pop-up did not open";
  ASSERT_EQ(Click(5, 5), 0);
  EXPECT_TRUE(Gone("Pop-up")) << "a click elsewhere closes the pop-up";
  EXPECT_TRUE(waitpid(gallery_, nullptr, WNOHANG) == 0) << "the gallery still runs";
}

#endif  // GALLERY_PROGRAM

}  // namespace
}  // namespace x11test
