// The gallery example as a person runs it: its own process on the test's Xvfb,
// clicked with xdotool; what it shows is read back from the server with
// XGetImage.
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

#include "examples/gallery/gallery_layout.h"

extern char **environ;

namespace x11test {
namespace {

#ifdef GALLERY_PROGRAM

// The pixels (RGB) of a rectangle of `window`; empty when they cannot be read.
std::vector<std::uint32_t> PixelsOf(Display *display, Window window, const gallery::Box &box) {
  std::vector<std::uint32_t> pixels;
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  XImage *image = XGetImage(display, window, box.left, box.top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  }
  XDestroyImage(image);
  return pixels;
}

// Waits until `predicate` holds, for up to 20 s: the gallery is another
// process, slow to start under the sanitizers on a busy machine.
template <typename Predicate>
bool WaitLong(Predicate predicate) {
  for (int i = 0; i < 1000; ++i) {
    if (predicate()) return true;
    SleepMs(20);
  }
  return predicate();
}

// Each channel within 2 of the other's: the skin's flat colours pass through
// scaling.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (ca - cb > 2 || cb - ca > 2) return false;
  }
  return true;
}

class X11Gallery : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The test's environment already names the server and the backend
    // (XvfbTest::SetUp).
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

  bool GalleryRunning() { return gallery_ > 0 && waitpid(gallery_, nullptr, WNOHANG) == 0; }

  // The gallery's window once it is mapped and painted: the status line shows its first text (more
  // than one colour in its box). None when that does not happen.
  Window ShownGallery() {
    char title[64];
    std::wcstombs(title, gallery::kTitle, sizeof title);
    Window window = None;
    const bool shown = WaitLong([&] {
      window = FindByTitle(title);
      XWindowAttributes attributes{};
      if (window == None || !XGetWindowAttributes(observer(), window, &attributes) ||
          attributes.map_state != IsViewable) {
        return false;
      }
      std::vector<std::uint32_t> status = PixelsOf(observer(), window, gallery::kStatusBox);
      return !status.empty() && std::count(status.begin(), status.end(), status[0]) != static_cast<long>(status.size());
    });
    return shown ? window : None;
  }

  pid_t gallery_ = -1;
};

TEST_F(X11Gallery, ClickOnApplyShowsPressedLookAndChangesTheStatusLine) {
  using namespace gallery;
  const Window window = ShownGallery();
  ASSERT_NE(window, None) << "the gallery's window did not appear painted";
  const XRectangle at = GeometryOf(window);
  EXPECT_EQ(at.width, kWidth);
  EXPECT_EQ(at.height, kHeight);

  // A spot of the Apply button clear of its title, where the skin's flat colour shows.
  const Box spot{kApplyBox.left + 12, (kApplyBox.top + kApplyBox.bottom) / 2, kApplyBox.left + 13,
                 (kApplyBox.top + kApplyBox.bottom) / 2 + 1};
  auto shown = [&] {
    std::vector<std::uint32_t> pixel = PixelsOf(observer(), window, spot);
    return pixel.empty() ? 0xFFFFFFFFu : pixel[0];
  };
  EXPECT_TRUE(WaitLong([&] { return Near(shown(), kApplyNormal); })) << std::hex << shown();
  const std::vector<std::uint32_t> statusBefore = PixelsOf(observer(), window, kStatusBox);
  ASSERT_FALSE(statusBefore.empty());

  ASSERT_EQ(Xdotool({"mousemove", std::to_string(at.x + spot.left), std::to_string(at.y + spot.top)}), 0);
  EXPECT_TRUE(WaitLong([&] { return Near(shown(), kApplyHover); })) << std::hex << shown();

  ASSERT_EQ(Xdotool({"mousedown", "1"}), 0);
  EXPECT_TRUE(WaitLong([&] { return Near(shown(), kApplyPressed); })) << std::hex << shown();
  // A press alone says nothing in the status line.
  EXPECT_EQ(PixelsOf(observer(), window, kStatusBox), statusBefore);

  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  EXPECT_TRUE(WaitLong([&] { return PixelsOf(observer(), window, kStatusBox) != statusBefore; }))
      << "the status line did not change after the click";
  EXPECT_TRUE(WaitLong([&] { return Near(shown(), kApplyHover); })) << std::hex << shown();

  // A click on the check box says something else again.
  const std::vector<std::uint32_t> statusAfterApply = PixelsOf(observer(), window, kStatusBox);
  ASSERT_EQ(Xdotool({"mousemove", std::to_string(at.x + kCheckBox.left + 8),
                     std::to_string(at.y + (kCheckBox.top + kCheckBox.bottom) / 2), "click", "1"}),
            0);
  EXPECT_TRUE(WaitLong([&] {
    std::vector<std::uint32_t> now = PixelsOf(observer(), window, kStatusBox);
    return now != statusAfterApply && now != statusBefore;
  })) << "the status line did not change after the check box click";
  EXPECT_TRUE(GalleryRunning());
}

TEST_F(X11Gallery, CloseTheGalleryEndsTheProgramWithZero) {
  using namespace gallery;
  const Window window = ShownGallery();
  ASSERT_NE(window, None) << "the gallery's window did not appear painted";
  const XRectangle at = GeometryOf(window);
  ASSERT_EQ(Xdotool({"mousemove", std::to_string(at.x + (kCloseBox.left + kCloseBox.right) / 2),
                     std::to_string(at.y + (kCloseBox.top + kCloseBox.bottom) / 2), "click", "1"}),
            0);
  int status = -1;
  ASSERT_TRUE(WaitLong([&] { return waitpid(gallery_, &status, WNOHANG) == gallery_; }))
      << "the gallery is still running after its close link was clicked";
  gallery_ = -1;
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

#endif  // GALLERY_PROGRAM

}  // namespace
}  // namespace x11test
